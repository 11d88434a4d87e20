#include "zorvaneautokategorization.h"

#include <autocategorization/manager.h>
#include <platform/imports/sks0001.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>

#include <QFile>
#include <QSaveFile>

#include <tuple>

namespace {

const char* const rulesModule = "qmisc19";
const char* const rulesResource = "TAMRIK_AUTOKATEGORISIERUNG_RULES";
const char* const rulesType = "XMLRES";

// Date and version from a rules file's header, to tell which one is newer;
// false when the bytes do not start with a rules header.
bool headerStamp(const QByteArray& bytes, std::tuple<int, int, int, int, int, int>& stamp)
{
    if (bytes.size() < 13 || !bytes.startsWith("ZKTACF"))
        return false;
    const auto u = [&](int at) { return static_cast<int>(static_cast<unsigned char>(bytes[at])); };
    stamp = std::make_tuple(u(11) | (u(12) << 8), u(10), u(9), u(6), u(7), u(8));
    return true;
}

QByteArray fileHead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(13) : QByteArray();
}

// Writes the resource's rules file; the old file stays untouched unless the
// new one was written completely.
bool writeFromResource(const QString& path, const QByteArray& resource)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(resource) != resource.size() || !file.commit()) {
        KLT_LOG_ASSERT(QStringLiteral("ZorvaneAutokategorization::doAutokategorization - rules.bin konnte nicht "
                                      "geschrieben werden"));
        return false;
    }
    return true;
}

bool loadResource(QByteArray& resource)
{
    if (KLT::global::kx_loadDBResource(rulesModule, rulesResource, rulesType, resource))
        return true;
    KLT_LOG_ASSERT(QStringLiteral("ZorvaneAutokategorization::doAutokategorization - rules.bin konnte nicht "
                                  "entpackt werden"));
    return false;
}

int loadRules(autocategorization_manager::manager& engine, const QString& path)
{
    const int result = engine.load(KLT::global::kx_toNativeSeparators(path).toUtf8().toStdString());
    // A file without any main rule files nothing: as good as not loaded.
    return result == 0 && engine.ruleCount() == 0 ? autocategorization_manager::load_result::no_definition : result;
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// "1.234,56" -> "1234.56", as the engine reads amounts.
std::string engineAmount(const EuroType& amount)
{
    QString text = amount.getText(2, EuroType::Grouping);
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return utf8(text);
}

} // namespace

ZorvaneAutokategorization::Filing::Filing() : m_engine(std::make_unique<autocategorization_manager::manager>())
{
    const QString path = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("rules.bin"));

    QByteArray resource;
    bool rewritten = false;
    if (!QFile::exists(path)) {
        if (loadResource(resource))
            writeFromResource(path, resource);
        rewritten = true;
    } else if (KLT::global::kx_loadDBResource(rulesModule, rulesResource, rulesType, resource)) {
        std::tuple<int, int, int, int, int, int> mine, shipped;
        if (headerStamp(resource, shipped) && headerStamp(fileHead(path), mine) && mine < shipped) {
            writeFromResource(path, resource);
            rewritten = true;
        }
    }

    autocategorization_manager::manager& engine = *m_engine;
    engine.setLogLevel();
    int loaded = loadRules(engine, path);
    if (loaded != 0 && QFile::exists(path)) {
        KLT_LOG_ASSERT(QStringLiteral("ZorvaneAutokategorization::doAutokategorization - rules.bin ist beschädigt "
                                      "oder unlesbar (Ergebnis %1)")
                           .arg(loaded));
        // Replaced once from the resource, unless that was just done.
        if (!rewritten && (!resource.isEmpty() || loadResource(resource)) && writeFromResource(path, resource))
            loaded = loadRules(engine, path);
    }
}

ZorvaneAutokategorization::Filing::~Filing()
{
    if (m_failed > 0)
        KLT_LOG_ASSERT(QStringLiteral("ZorvaneAutokategorization::doAutokategorization - %1 Buchung(en) konnten nicht "
                                      "kategorisiert werden; ihre Kategorie bleibt unverändert")
                           .arg(m_failed));
}

void ZorvaneAutokategorization::Filing::file(KLT::BoxItem& item)
{
    if (!item.isValid() || item.getType() != KLT::BoxItem::TypeBooking)
        return;
    const autocategorization_manager::booking b(
        utf8(item.getPerson()), utf8(item.getPurpose().join(QLatin1Char(' '))), engineAmount(item.getAmount()), "12",
        "", utf8(item.getIBAN()), 7, "0", 100, "0", 0, "", -1, -1, 100, "0",
        autocategorization_manager::booking_date(0, 0, 0), autocategorization_manager::booking_date(0, 0, 0));
    const std::int32_t id = m_engine->categorize(b).getId();
    if (id < 0)
        ++m_failed; // the booking keeps the category it had
    else
        item.setCategory(QString::number(id));
}

QList<KLT::BoxItem> ZorvaneAutokategorization::doAutokategorization(const QList<KLT::BoxItem>& bookings)
{
    Filing filing;
    QList<KLT::BoxItem> result;
    result.reserve(bookings.size());
    for (KLT::BoxItem item : bookings) {
        filing.file(item);
        result.append(item);
    }
    fileReturnedDebits(result);
    return result;
}

int ZorvaneAutokategorization::fileReturnedDebits(QList<KLT::BoxItem>& bookings)
{
    // A returned debit the rules could not file is the debit's kind: it
    // takes off the line what the debit put there.
    int n = 0;
    for (KLT::BoxItem& item : bookings) {
        if (!Sks0001_::isReturnedDebit(item)
            || (item.hasValidCategory() && item.getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert))
            continue;
        const int debit = Sks0001_::reversedBy(item, bookings);
        if (debit < 0 || !bookings.at(debit).hasValidCategory()
            || bookings.at(debit).getCategory() == KLT::BoxItem::TaxCategory_Unkategorisiert)
            continue;
        item.setCategory(bookings.at(debit).getCategory());
        ++n;
    }
    return n;
}

// ---- built-in unit test of the categorisation ("-TEST=UNITTEST")

#include <platform/gui/kxunittest.h>

#include <QDate>
#include <QUuid>

#include <sstream>

namespace {

void zorvaneAssert(int line, const char* message)
{
    std::ostringstream text;
    text << message;
    if (klt_logAssert(__FILE__, line, QString::fromStdString(text.str())))
        KltPlatformApi::breakIntoDebugger();
}

class ZorvaneAutokategorizationTest : public kxUnitTestBase, public IUnitTestExtension
{
public:
    ZorvaneAutokategorizationTest() { setTexts("UNITTEST", "ZorvaneAutokategorizationTest", __FILE__, "T3000"); }
    ~ZorvaneAutokategorizationTest() override = default;
    void run(int) override { kx_runUnitTestExtension(*this); }
    void doTest() override
    {
        KLT::BoxItem booking(KLT::BoxItem::TypeBooking,
                             QUuid::createUuid().toString().remove(QLatin1Char('{')).remove(QLatin1Char('}')));
        booking.setSource(KLT::BookingSource::Local);
        booking.setCategory(KLT::BoxItem::TaxCategory_Unkategorisiert);
        booking.setDate(QDate::currentDate());
        booking.setAmount(EuroType::fromCents(10000));
        booking.setPerson(QStringLiteral("Telekom"));
        booking.setBookingText(QStringLiteral("Telekom Rechnung"));
        const QList<KLT::BoxItem> source{booking};
        const QList<KLT::BoxItem> result = ZorvaneAutokategorization::doAutokategorization(source);
        if (result.size() != source.size())
            zorvaneAssert(__LINE__, "Anzahl Source != Anzahl Result");
        const QList<KLT::BoxItem> copy = result;
        for (const KLT::BoxItem& item : copy) {
            if (!item.isValid())
                zorvaneAssert(__LINE__, "BoxItem nicht valid");
            else if (item.getCategory() == KLT::BoxItem::TaxCategory_Unkategorisiert
                     || item.getCategory() == KLT::BoxItem::TaxCategory_SteuerlicheNichtRelevant)
                zorvaneAssert(__LINE__, "BoxItem hat keine Kategorie");
        }
    }
};
const ZorvaneAutokategorizationTest g_zorvaneAutokategorizationTest;

} // namespace
