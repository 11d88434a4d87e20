#include "comparetest.h"

#include "plausiliste.h"

#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace {

QByteArray joinLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + '\n';
    return out;
}

} // namespace

CompareTestBase::CompareTestBase(const char* name, DatenBase* data) : m_name(QString::fromLatin1(name)), m_data(data) {}

CompareTestBase::~CompareTestBase() = default;

QStringList CompareTestBase::lines(const QHash<QString, QVariant>&) const
{
    QStringList out;
    if (m_data)
        Varlist::writeVarlistDatapath(*m_data, out, false, m_data->getName());
    std::sort(out.begin(), out.end());
    return out;
}

QStringList VaTest::lines(const QHash<QString, QVariant>& params) const
{
    QStringList out = CompareTestBase::lines(params);
    if (params.value(QStringLiteral("MOSS_Test")).toBool())
        out = out.filter(QStringLiteral("\\Va0050_{"));
    return out;
}

QStringList GehaltTest::lines(const QHash<QString, QVariant>& params) const
{
    QStringList out;
    if (data())
        Varlist::writeVarlistDatapath(*data(), out, params.value(QStringLiteral("modus")).toString()
                                                        == QLatin1String("detail"),
                                      data()->getName());
    std::sort(out.begin(), out.end());
    return out;
}

QString CompareTestBase::referenceName(const QString& casePath, const QHash<QString, QVariant>& params) const
{
    QString name = QFileInfo(casePath).fileName() + QLatin1Char('.') + m_name;
    const QString sub = params.value(QStringLiteral("Sub_Test_Name")).toString();
    if (!sub.isEmpty())
        name += QLatin1Char('.') + sub;
    const QString modus = params.value(QStringLiteral("modus")).toString();
    if (!modus.isEmpty())
        name += QLatin1Char('.') + modus;
    return name + QStringLiteral(".txt");
}

bool CompareTestBase::run(const QString& casePath, int type, QHash<QString, QVariant>& params)
{
    if (casePath.isEmpty()) {
        kx_logError(QStringLiteral("%1: kein Dateiname angegeben").arg(m_name));
        return false;
    }
    const QString name = referenceName(casePath, params);
    const QString ref = KLT::testrun::referencePath(casePath, name);
    const QByteArray text = joinLines(lines(params));
    if (type == Export)
        return KLT::testrun::writeTestFile(ref, text);
    return KLT::testrun::compareReferenceText(ref, KLT::testrun::generatedPath(casePath, name), text,
                                              kx_isSubTest(QStringLiteral("CreateReferenceIfNotExists")), m_name)
           == KLT::testrun::ReferenceResult::Equal;
}

bool CompareTestBase::createDiffStringList(const QStringList& a, const QStringList& b, QStringList& diff)
{
    QMap<QString, int> count;
    for (const QString& l : a)
        ++count[l];
    for (const QString& l : b)
        --count[l];
    diff.clear();
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        for (int i = 0; i < it.value(); ++i)
            diff << QStringLiteral("- ") + it.key();
        for (int i = 0; i < -it.value(); ++i)
            diff << QStringLiteral("+ ") + it.key();
    }
    return !diff.isEmpty();
}

DatenBase* kx_checkerData(Steuer* steuer, const char* name)
{
    if (!steuer)
        return nullptr;
    return steuer->GetDB(QString::fromLatin1(name) + QStringLiteral("_[M]"));
}

QStringList PlausiTest::messageLines(quint32 mask)
{
    QStringList out;
    for (const kxPlausi::Message& m : kxPlausi::runForActiveCase(mask))
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(kxPlausi::kindText(m.kind), m.checkId, m.recordPath, m.field, m.text);
    return out;
}

bool PlausiTest::compareDOMTree(const QString& casePath, quint32 mask, bool createRef, bool)
{
    const QString name = QFileInfo(casePath).fileName() + QStringLiteral(".plausi.txt");
    return KLT::testrun::compareReferenceText(KLT::testrun::referencePath(casePath, name),
                                              KLT::testrun::generatedPath(casePath, name),
                                              joinLines(messageLines(mask)), createRef, QStringLiteral("compareDOMTreePlausi"))
           == KLT::testrun::ReferenceResult::Equal;
}
