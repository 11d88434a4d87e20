#pragma once
// The checkers of the test harness: each is built on one data object of the
// open case and compares its data with a reference file beside the case
// file. Test type 2 writes the reference, type 3 compares; the reference is
// the object's line list ("path\variable = value", sorted, UTF-8, one line
// each; docs/formats.md, "Calculation and form tests") in
// "Referenz/<case file>.<checker>[.<Sub_Test_Name>].txt".
//
// PlausiTest compares the case's entry-check messages the same way.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class DatenBase;
class Steuer;

class CompareTestBase
{
public:
    enum TestType { Export = 2, Compare = 3 };

    CompareTestBase(const char* name, DatenBase* data);
    virtual ~CompareTestBase();
    CompareTestBase(const CompareTestBase&) = delete;
    CompareTestBase& operator=(const CompareTestBase&) = delete;

    // True when no difference was found (type 3) or the reference was
    // written (type 2). An empty case path is refused (logged, false).
    virtual bool run(const QString& casePath, int type, QHash<QString, QVariant>& params);

    QString name() const { return m_name; }
    DatenBase* data() const { return m_data; }
    // The line list the checker compares.
    virtual QStringList lines(const QHash<QString, QVariant>& params) const;
    // The reference's file name for the case file.
    QString referenceName(const QString& casePath, const QHash<QString, QVariant>& params) const;

    // True when the two lists differ; diff receives "- line" for a line of a
    // missing in b and "+ line" for one of b missing in a.
    static bool createDiffStringList(const QStringList& a, const QStringList& b, QStringList& diff);

private:
    QString m_name;
    DatenBase* m_data;
};

// The checkers and the data objects of the case they are built on.
#define QUON_CHECKER(Class)                                                   \
    class Class : public CompareTestBase                                      \
    {                                                                         \
    public:                                                                   \
        explicit Class(DatenBase* data) : CompareTestBase(#Class, data) {}    \
    };
QUON_CHECKER(KontTest)
QUON_CHECKER(EurTest)
QUON_CHECKER(GstTest)
QUON_CHECKER(UstTest)
QUON_CHECKER(UstVaTest)
QUON_CHECKER(GefTest)
// With "MOSS_Test" only the one-stop-shop declaration's lines
// ("Va_[M]\Va0050_{n}") are compared.
class VaTest : public CompareTestBase
{
public:
    explicit VaTest(DatenBase* data) : CompareTestBase("VaTest", data) {}
    QStringList lines(const QHash<QString, QVariant>& params) const override;
};
// "modus" = "detail" lists the empty variables too; the reference of each
// mode is a file of its own.
class GehaltTest : public CompareTestBase
{
public:
    explicit GehaltTest(DatenBase* data) : CompareTestBase("GehaltTest", data) {}
    QStringList lines(const QHash<QString, QVariant>& params) const override;
};
#undef QUON_CHECKER

// The data objects of the case by the names the checkers use: "Kont"
// (accounting, "Kont_[M]"), "Gst", "Ust", "Va", "Gef", "Pl"; null when the
// case holds none.
DatenBase* kx_checkerData(Steuer* steuer, const char* name);

class PlausiTest
{
public:
    // The entry-check messages of the active case for the filter mode as a
    // line list, compared with "Referenz/<case file>.plausi.txt"; a missing
    // reference is written with createRef. True when equal.
    static bool compareDOMTree(const QString& casePath, quint32 mask, bool createRef, bool details);
    static QStringList messageLines(quint32 mask);
};
