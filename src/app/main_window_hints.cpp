// The help pane: instead of tooltips the window shows here the hint for the
// control under the mouse.

#include "app/main_window.h"

#include "app/HintHelper.h"
#include "platform/AppIdentity.h"

void TfmMain::SetHint(const QString &s, bool AsIs)
{
    if (AsIs) {
        laHelpHint = s;
        btHintVisible = false;
        return;
    }
    const THintPackage p = THintHelper::GetHint(s, AppIdentity::InternalName());
    if (p.Hint.isEmpty())
        return;
    laHelpHint = p.Hint;
    HintButtonURL = p.ButtonURL;
    btHintVisible = !p.ButtonURL.isEmpty();
}
