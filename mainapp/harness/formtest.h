#pragma once
// The pieces of the form regression test (kxQvkMainWindow::formularCompare):
// the test selection, the lock beside the case and the compare of the
// reference set with the generated one. docs/formats.md, "Calculation and form tests".
#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

namespace QuonFormTest {

// "FormularCompare.100-102.5": the keywords taken out, the form numbers
// sorted without duplicates; 65535 (every form) when none is named.
struct PageSelection {
    bool compare = false;
    bool prepare = false;
    bool keepOutput = false;   // "FormularCompareElsterDrucknull"
    QList<int> formNumbers;    // empty when no keyword was given
    static PageSelection parse(const QString& text);
};

// The lock "<case file>.formtest.lck", held by this process for its life
// (QLockFile: a lock of a process that has ended is taken over).
class Lock
{
public:
    explicit Lock(const QString& casePath);
    // False when another process holds it.
    bool isLocked() const { return m_locked; }
    static QString path(const QString& casePath);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};

// The reference folder "<folder>/Referenz/<file>" and the generation folder
// "<folder>/Generiert/<file>" of a case.
QString referenceFolder(const QString& casePath);
QString generationFolder(const QString& casePath);

// Deletes "*.anl", "*.frm" and "*elsterdata.xml" in the folder.
void deleteOutput(const QString& folder);
// Appends the closing root element to every "*elsterdata.xml" of the folder.
void closeElsterData(const QString& folder);
// Compares the two sets and logs each file: unchanged (info; the generated
// copy is deleted), changed in content or in size, no longer or newly made
// (errors); a new "*elsterdata.xml" is not reported. The generation folder
// is removed when it is empty afterwards.
void compareFolders(const QString& refDir, const QString& genDir);

} // namespace QuonFormTest
