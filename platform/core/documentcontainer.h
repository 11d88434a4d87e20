#pragma once
// Documents a case holds while it is open (attached receipts, filing
// reports): each slot has its own working folder under the temporary
// folder. cleanup removes a slot's folder with everything in it; the case
// file keeps what must stay.
#include <platform/core/projektindex.h>

#include <QString>

class DocumentContainer
{
public:
    // The slot's folder, made on first use; empty when it cannot be made.
    static QString folder(ProjektIndex slot);
    // Copies a file into the slot's folder; answers the copy's path or empty.
    static QString addDocument(ProjektIndex slot, const QString& file);
    static QStringList documents(ProjektIndex slot);
    // Removes the slot's folder and its documents.
    static void cleanup(ProjektIndex slot);
};
