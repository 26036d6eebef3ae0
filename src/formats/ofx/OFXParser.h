#pragma once

#include "model/ParsedTransaction.h"

#include <QString>
#include <QStringList>

// Reader and writer of OFX-family files: one class of class-level operations
// with process-wide settings. OFXParserRead.cpp reads, OFXParserWrite.cpp writes.
class TOFXParser
{
public:
    // --- reading ---
    // --- end of reading ---

    // --- writing ---
    // --- end of writing ---
};
