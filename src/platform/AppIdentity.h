#pragma once

#include <QByteArrayView>
#include <QString>

// Who the program is: its internal name, its version text and the caption of its
// windows. Fixed at the first request; Reset (tests) reads it again.
//
// The version text is the file version, followed by "-" and an origin tag when a
// file "origin.txt" beside the program has one: the tag is the file's first line,
// cut to 50 characters and trimmed. Distributors mark their builds this way.
class AppIdentity
{
public:
    static QString InternalName(); // "Vantorel"
    static QString FileVersion();  // the build's version, e.g. "3.0.9.0"
    static QString OriginTag();    // empty when there is none
    static QString VersionText();  // FileVersion, and "-" + OriginTag when there is one
    static QString Caption();      // name + " (" + version text + ")"

    // Bytes that every build of the program carries in its executable and no
    // other program does: how "setup" tells a copy of the program from any other
    // file, whatever it is called. They never change between versions, so that a
    // new version recognises the copies that older ones installed.
    static QByteArrayView ProgramMarker();

    // The file the origin tag is read from: "origin.txt" in the program's folder
    // (Folders::Program, which tests pin).
    static QString OriginFilePath();

    static void Reset();
};

// The version text of the running program.
QString GetAppVersionText();
