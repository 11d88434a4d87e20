#include "elstersignaturelist.h"

#include "elsterkrypto.h"

#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>

#include <QFile>
#include <QFileInfo>

namespace KLT {

const QString ElsterSignatureList::GroupName = QStringLiteral("ElsterSigArray");

namespace {

const QString Printer = QStringLiteral("Printer");
const QString Path = QStringLiteral("ElsterSigPath");
const QString Art = QStringLiteral("ElsterSigArt");
const QString Inhaber = QStringLiteral("ElsterSigInhaber");
const QString Typ = QStringLiteral("ElsterSigTyp");
const QString GueltigBis = QStringLiteral("ElsterSigGueltigBis");
const QString Selection = QStringLiteral("ElsterSigSelection");

// Certificate files are small; anything larger is not one.
constexpr qint64 MaxFile = 1024 * 1024;

bool readBytes(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFile)
        return false;
    bytes = f.readAll();
    return !bytes.isEmpty();
}

QString kindOf(const ElsterKrypto::CertificateFacts& facts)
{
    return facts.organisation.isEmpty() ? QStringLiteral("Persönliches Zertifikat")
                                        : QStringLiteral("Organisationszertifikat");
}

// The file's state now: missing, unreadable or expired.
QString fileError(const kltElsterCertificateInfoItem& item)
{
    if (item.text.isEmpty())
        return QStringLiteral("Keine Zertifikatsdatei angegeben.");
    const QFileInfo fi(item.text);
    if (!fi.exists())
        return QStringLiteral("Die Zertifikatsdatei fehlt.");
    if (!fi.isReadable() || !fi.isFile())
        return QStringLiteral("Die Zertifikatsdatei ist nicht lesbar.");
    if (item.validUntil.isValid() && item.validUntil < QDate::currentDate())
        return QStringLiteral("Das Zertifikat ist abgelaufen.");
    return QString();
}

void writeItem(kxOptionGroup& group, int index, const kltElsterCertificateInfoItem& item)
{
    group.setOptionData(Path, index, DatenTyp(item.text));
    group.setOptionData(Art, index, DatenTyp(2));
    group.setOptionData(Inhaber, index, DatenTyp(item.holder));
    group.setOptionData(Typ, index, DatenTyp(item.kind));
    group.setOptionData(GueltigBis, index, item.validUntil.isValid() ? DatenTyp(item.validUntil) : DatenTyp());
}

// The array with the file of the time before the list as item 1.
kxOptionGroup groupWithLegacy()
{
    kxOptionGroup group(ElsterSignatureList::GroupName, Printer);
    const QString legacy = kxOptionsGlobal::getOptionData(Path, Printer).toQString().trimmed();
    if (group.arraySize() == 0 && !legacy.isEmpty()) {
        kltElsterCertificateInfoItem item;
        item.text = legacy;
        ElsterKrypto::CertificateFacts facts;
        QByteArray bytes;
        QString error;
        if (readBytes(legacy, bytes) && ElsterKrypto::readCertificate(bytes, QByteArray(), facts, error)) {
            item.holder = facts.holder;
            item.kind = kindOf(facts);
            item.validUntil = facts.notAfter.toLocalTime().date();
        }
        group.insertArrayItem(1);
        writeItem(group, 1, item);
    }
    return group;
}

void storeChoice(int index, const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(index), Selection, Printer);
    kxOptionsGlobal::updateOptionData(DatenTyp(path), Path, Printer);
}

} // namespace

void ElsterSignatureList::update()
{
    m_items.clear();
    const kxOptionGroup group = groupWithLegacy();
    for (int i = 1; i <= group.arraySize(); ++i) {
        kltElsterCertificateInfoItem item;
        item.registryIndex = i;
        item.text = group.getOptionData(Path, i).toQString();
        item.holder = group.getOptionData(Inhaber, i).toQString();
        item.kind = group.getOptionData(Typ, i).toQString();
        const DatenTyp until = group.getOptionData(GueltigBis, i);
        if (until.isNotEmptyValue())
            item.validUntil = until.toZDate().toQDate();
        // A file whose certificate lies open says who it is itself.
        QByteArray bytes;
        ElsterKrypto::CertificateFacts facts;
        QString ignored;
        if (readBytes(item.text, bytes) && ElsterKrypto::readCertificate(bytes, QByteArray(), facts, ignored)) {
            item.holder = facts.holder;
            item.kind = kindOf(facts);
            item.validUntil = facts.notAfter.toLocalTime().date();
        }
        item.error = fileError(item);
        m_items.append(item);
    }
}

const kltElsterCertificateInfoItem* ElsterSignatureList::item(int registryIndex) const
{
    for (const kltElsterCertificateInfoItem& i : m_items)
        if (i.registryIndex == registryIndex)
            return &i;
    return nullptr;
}

int ElsterSignatureList::chosenIndex()
{
    return kxOptionsGlobal::getOptionData(Selection, Printer).toInt();
}

int ElsterSignatureList::currentRegistryIndex() const
{
    const int chosen = chosenIndex();
    if (!item(chosen))
        return 0;
    return kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), Printer).toInt() == 4 ? chosen : 0;
}

void ElsterSignatureList::updateRegistryCurrentArrayIndex(int registryIndex)
{
    if (const kltElsterCertificateInfoItem* i = item(registryIndex))
        storeChoice(registryIndex, i->text);
}

QString ElsterSignatureList::getNameWithErrorAsHTML(const kltElsterCertificateInfoItem& item)
{
    QString name = item.holder.isEmpty() ? QFileInfo(item.text).fileName() : item.holder;
    QString html = name.toHtmlEscaped();
    if (!item.kind.isEmpty())
        html += QStringLiteral(" (%1)").arg(item.kind.toHtmlEscaped());
    if (item.validUntil.isValid())
        html += QStringLiteral(", gültig bis %1").arg(item.validUntil.toString(QStringLiteral("dd.MM.yyyy")));
    if (!item.error.isEmpty())
        html += QStringLiteral(" <font color=\"#c00000\">%1</font>").arg(item.error.toHtmlEscaped());
    return html;
}

bool ElsterSignatureList::readFile(const QString& path, const QString& pin, kltElsterCertificateInfoItem& item,
                                   QString& error)
{
    QByteArray bytes;
    if (!readBytes(path, bytes)) {
        error = QStringLiteral("Die Zertifikatsdatei %1 ist nicht lesbar.").arg(path);
        return false;
    }
    QByteArray pass = pin.toUtf8();
    ElsterKrypto::CertificateFacts facts;
    const bool ok = ElsterKrypto::readCertificate(bytes, pass, facts, error);
    pass.fill('\0');
    if (!ok)
        return false;
    item.text = path;
    item.holder = facts.holder;
    item.kind = kindOf(facts);
    item.validUntil = facts.notAfter.toLocalTime().date();
    item.error = fileError(item);
    return true;
}

int ElsterSignatureList::add(const kltElsterCertificateInfoItem& item)
{
    kxOptionGroup group = groupWithLegacy();
    const int index = group.arraySize() + 1;
    group.insertArrayItem(index);
    writeItem(group, index, item);
    return group.write() ? index : 0;
}

bool ElsterSignatureList::replace(int registryIndex, const kltElsterCertificateInfoItem& item)
{
    kxOptionGroup group = groupWithLegacy();
    if (registryIndex < 1 || registryIndex > group.arraySize())
        return false;
    writeItem(group, registryIndex, item);
    if (!group.write())
        return false;
    if (chosenIndex() == registryIndex)
        storeChoice(registryIndex, item.text);
    return true;
}

bool ElsterSignatureList::remove(int registryIndex)
{
    kxOptionGroup group = groupWithLegacy();
    if (registryIndex < 1 || registryIndex > group.arraySize())
        return false;
    group.removeArrayItem(registryIndex);
    if (!group.write())
        return false;
    const int chosen = chosenIndex();
    if (chosen == registryIndex || group.arraySize() == 0)
        storeChoice(0, QString());  // with the last one gone, the file of before goes too
    else if (chosen > registryIndex)
        storeChoice(chosen - 1, group.getOptionData(Path, chosen - 1).toQString());
    return true;
}

} // namespace KLT
