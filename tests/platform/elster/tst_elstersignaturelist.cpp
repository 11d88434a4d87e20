// The certificate list: two real PKCS#12 files of different holders made
// at run time, their holder and kind read from the certificates with the
// PIN (which is never kept), added, chosen, edited and removed through the
// options and the list's dialogs, and the chosen one signing what goes to
// the local tax office, which names that holder as the signer.
#include "elsterfixture.h"
#include "elstertestpki.h"

#include <platform/core/optiongroup.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/elster/elstersignaturelist.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/elstersignaturedialog.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace KltServices::Interaction;
using KLT::ElsterSignatureList;

namespace {

const QString Printer = QStringLiteral("Printer");

QString lastSigner(const QString& data)
{
    QFile f(data + QStringLiteral("/protokoll.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = lines.size() - 1; i >= 0; --i)
        if (!lines.at(i).trimmed().isEmpty())
            return QJsonDocument::fromJson(lines.at(i)).object().value(QStringLiteral("unterzeichner")).toString();
    return QString();
}

kltElsterCertificateInfoItem read(const QString& path, const QString& pin)
{
    kltElsterCertificateInfoItem item;
    QString error;
    if (!ElsterSignatureList::readFile(path, pin, item, error))
        qWarning("%s", qPrintable(error));
    return item;
}

} // namespace

class TestElsterSignatureList : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_pki, m_spool, m_data, m_erika, m_max;
    ElsterTestPki::FinanzamtProcess m_amt;
    std::unique_ptr<kxOptionsScopeGuard> m_options;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pki = m_dir.filePath(QStringLiteral("pki"));
        m_spool = m_dir.filePath(QStringLiteral("spool"));
        m_data = m_dir.filePath(QStringLiteral("finanzamt"));
        QVERIFY(QDir().mkpath(m_pki));
        QVERIFY(ElsterTestPki::makeHolders(m_pki, {{"erika.pfx", "Erika Musterfrau", "111111"},
                                                   {"firma.pfx", "Max Mustermann", "222222", "Mustermann GmbH"}}));
        m_erika = QDir(m_pki).filePath(QStringLiteral("erika.pfx"));
        m_max = QDir(m_pki).filePath(QStringLiteral("firma.pfx"));
        QVERIFY(m_amt.start(m_spool, QDir(m_pki).filePath(QStringLiteral("ca.pem")), m_data));
    }
    void cleanupTestCase() { m_amt.stop(); }
    void init()
    {
        m_options = std::make_unique<kxOptionsScopeGuard>(QList<QPair<QString, QString>>{
            {ElsterSignatureList::GroupName, Printer}, {QStringLiteral("ElsterSigSelection"), Printer},
            {QStringLiteral("ElsterSigPath"), Printer}, {QStringLiteral("Abgabeart"), Printer}});
        kxOptionGroup group(ElsterSignatureList::GroupName, Printer);
        group.clear();
        QVERIFY(group.write());
        kxOptionsGlobal::updateOptionData(DatenTyp(), QStringLiteral("ElsterSigPath"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(), QStringLiteral("ElsterSigSelection"), Printer);
    }
    void cleanup() { m_options.reset(); }

    void readsHolderAndKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("kindOrError");
        QTest::newRow("personal") << "erika.pfx" << "111111" << "Erika Musterfrau" << "Persönliches Zertifikat";
        QTest::newRow("organisation") << "firma.pfx" << "222222" << "Max Mustermann" << "Organisationszertifikat";
        QTest::newRow("wrong PIN") << "firma.pfx" << "111111" << "" << "PIN des Zertifikats ist falsch";
        QTest::newRow("no PIN, encrypted") << "erika.pfx" << "" << "" << "nur mit der PIN";
        QTest::newRow("not a certificate") << "ca.pem" << "111111" << "" << "keine lesbare Zertifikatsdatei";
        QTest::newRow("missing") << "fehlt.pfx" << "111111" << "" << "nicht lesbar";
    }
    void readsHolderAndKind()
    {
        QFETCH(QString, file);
        QFETCH(QString, pin);
        QFETCH(QString, holder);
        QFETCH(QString, kindOrError);
        kltElsterCertificateInfoItem item;
        QString error;
        const bool ok = ElsterSignatureList::readFile(QDir(m_pki).filePath(file), pin, item, error);
        QCOMPARE(ok, !holder.isEmpty());
        if (ok) {
            QCOMPARE(item.holder, holder);
            QCOMPARE(item.kind, kindOrError);
            QVERIFY(item.validUntil > QDate::currentDate());
            QVERIFY(item.error.isEmpty());
        } else {
            QVERIFY2(error.contains(kindOrError), qPrintable(error));
        }
    }

    // Added, chosen, removed: the choice follows, the transport takes it.
    void addChooseRemove()
    {
        QCOMPARE(ElsterSignatureList::add(read(m_erika, QStringLiteral("111111"))), 1);
        QCOMPARE(ElsterSignatureList::add(read(m_max, QStringLiteral("222222"))), 2);
        ElsterSignatureList list;
        list.update();
        QCOMPARE(list.list().size(), 2);
        QCOMPARE(list.list().at(0).holder, QStringLiteral("Erika Musterfrau"));
        QCOMPARE(list.list().at(1).holder, QStringLiteral("Max Mustermann"));
        QVERIFY(kltElsterCertificateInfo::getCertificate(false, -1, false).isEmpty());  // none chosen yet
        list.updateRegistryCurrentArrayIndex(2);
        QCOMPARE(ElsterSignatureList::chosenIndex(), 2);
        QCOMPARE(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath(), m_max);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigPath"), Printer).toQString(), m_max);
        // The certificate box shows the choice only for an authenticated objection.
        kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("Abgabeart"), Printer);
        QCOMPARE(list.currentRegistryIndex(), 0);
        kxOptionsGlobal::updateOptionData(DatenTyp(4), QStringLiteral("Abgabeart"), Printer);
        QCOMPARE(list.currentRegistryIndex(), 2);
        // Removing the one before moves the choice along with its item.
        QVERIFY(ElsterSignatureList::remove(1));
        QCOMPARE(ElsterSignatureList::chosenIndex(), 1);
        QCOMPARE(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath(), m_max);
        // Removing the chosen one leaves none.
        QVERIFY(ElsterSignatureList::remove(1));
        QCOMPARE(ElsterSignatureList::chosenIndex(), 0);
        QVERIFY(kltElsterCertificateInfo::getCertificate(false, -1, false).isEmpty());
        QVERIFY(!ElsterSignatureList::remove(1));
    }

    // Nothing of the PIN is kept in the options.
    void pinNeverStored()
    {
        QVERIFY(ElsterSignatureList::add(read(m_max, QStringLiteral("222222"))));
        const QMap<QString, DatenTyp> printer = kxOptionsGlobal::getOptionsDict(Printer)->values();
        for (auto it = printer.cbegin(); it != printer.cend(); ++it)
            QVERIFY2(!it.value().toStorageText().contains(QStringLiteral("222222")), qPrintable(it.key()));
        QFile ini(kxOptionsGlobal::storePath());
        if (ini.open(QIODevice::ReadOnly))
            QVERIFY(!ini.readAll().contains("222222"));
    }

    // The one file of the time before the list is its first item.
    void singleFileBeforeTheList()
    {
        kxOptionsGlobal::updateOptionData(DatenTyp(m_erika), QStringLiteral("ElsterSigPath"), Printer);
        ElsterSignatureList list;
        list.update();
        QCOMPARE(list.list().size(), 1);
        QCOMPARE(list.list().first().text, m_erika);
        QCOMPARE(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath(), m_erika);
        QCOMPARE(ElsterSignatureList::add(read(m_max, QStringLiteral("222222"))), 2);
        list.update();
        QCOMPARE(list.list().size(), 2);
        QCOMPARE(list.list().first().text, m_erika);
        // Removed, it does not come back from the old option.
        QVERIFY(ElsterSignatureList::remove(2));
        QVERIFY(ElsterSignatureList::remove(1));
        list.update();
        QVERIFY(list.isEmpty());
        QVERIFY(kltElsterCertificateInfo::getCertificate(false, -1, false).isEmpty());
    }

    // What goes out is signed by the chosen holder, as the office sees it.
    void chosenHolderSigns_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("signer");
        QTest::newRow("first") << 1 << "111111" << "Erika Musterfrau";
        QTest::newRow("second") << 2 << "222222" << "Max Mustermann";
    }
    void chosenHolderSigns()
    {
        QFETCH(int, chosen);
        QFETCH(QString, pin);
        QFETCH(QString, signer);
        ElsterTest::fillSampleCase();
        ElsterTest::setSpool(m_spool);
        QVERIFY(ElsterSignatureList::add(read(m_erika, QStringLiteral("111111"))));
        QVERIFY(ElsterSignatureList::add(read(m_max, QStringLiteral("222222"))));
        ElsterSignatureList list;
        list.update();
        list.updateRegistryCurrentArrayIndex(chosen);
        kltElsterCertificate cert = kltElsterCertificateInfo::getCertificate(false, -1, false);
        cert.setConfiguration(ElsterAPI::CertificateConfiguration(cert.getMedium(), pin));
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest(true));
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QCOMPARE(lastSigner(m_data), signer);
    }

    // The list's dialogs: adding through the certificate's dialog (a wrong
    // PIN keeps it open with the reason), choosing, editing and removing.
    void dialogs()
    {
        ScriptGuard script;
        QString shownError;
        script.expect(Kind::Dialog).title(QStringLiteral("Neues ELSTER-Zertifikat hinzufügen")).onDialog([&](QDialog* d) {
            auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
            if (!edit)
                return int(QDialog::Rejected);
            edit->pathField()->setText(m_erika);
            edit->pinField()->setText(QStringLiteral("999999"));
            edit->accept();
            shownError = edit->errorLabel()->isHidden() ? QString() : edit->errorLabel()->text();
            edit->pinField()->setText(QStringLiteral("111111"));
            edit->accept();
            return edit->result();
        });
        QCOMPARE(KLT::ElsterSignatureDialog::addCertificate(nullptr), 1);
        QVERIFY2(shownError.contains(QStringLiteral("PIN")), qPrintable(shownError));
        QCOMPARE(ElsterSignatureList::chosenIndex(), 1);

        QStringList holders;
        script.expect(Kind::Dialog).title(QStringLiteral("ELSTER-Zertifikate")).onDialog([&](QDialog* d) {
            auto* list = qobject_cast<KLT::ElsterSignatureDialog*>(d);
            if (!list)
                return int(QDialog::Rejected);
            list->addButton()->click();          // the second holder
            list->table()->selectRow(0);
            list->editButton()->click();         // the first file again, read anew
            list->table()->selectRow(1);
            list->chooseButton()->click();
            for (int r = 0; r < list->table()->rowCount(); ++r)
                holders << list->table()->item(r, 1)->text() + QLatin1Char('|') + list->table()->item(r, 0)->text();
            list->table()->selectRow(0);
            list->removeButton()->click();
            return int(QDialog::Accepted);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Neues ELSTER-Zertifikat hinzufügen")).onDialog([&](QDialog* d) {
            auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
            edit->pathField()->setText(m_max);
            edit->pinField()->setText(QStringLiteral("222222"));
            edit->accept();
            return edit->result();
        });
        script.expect(Kind::Dialog).title(QStringLiteral("ELSTER-Zertifikat bearbeiten")).onDialog([&](QDialog* d) {
            auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
            if (!edit || edit->pathField()->text() != m_erika || !edit->pinField()->text().isEmpty())
                return int(QDialog::Rejected);
            edit->pinField()->setText(QStringLiteral("111111"));
            edit->accept();
            return edit->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("Zertifikat entfernen")).text(QStringLiteral("Erika Musterfrau"))
            .answer(QStringLiteral("Ja"));
        QCOMPARE(KLT::ElsterSignatureDialog::run(nullptr), 1);
        QVERIFY(script.verify());
        QCOMPARE(holders, (QStringList{QStringLiteral("Erika Musterfrau|"), QStringLiteral("Max Mustermann|✓")}));
        ElsterSignatureList list;
        list.update();
        QCOMPARE(list.list().size(), 1);
        QCOMPARE(list.list().first().holder, QStringLiteral("Max Mustermann"));
        QCOMPARE(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath(), m_max);
    }
};

QUON_TEST(TestElsterSignatureList)
#include "tst_elstersignaturelist.moc"
