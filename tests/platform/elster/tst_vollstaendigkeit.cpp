// The completeness check before sending: what a return lacks for the office,
// one German line each; the account only for a refund.
#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/elster/vollstaendigkeit.h>
#include <tests/support/testmain.h>

namespace {
// Takes the record before the field, while getVar wants the field first. The result of getVar is
// used without a null check, so the helper relies on the true argument yielding a variable even in
// a case that was just created.
void setze(Steuer* s, const char* record, const char* field, const QString& value)
{
    s->getVar(QString::fromLatin1(field), QString::fromLatin1(record), true)->setValue(DatenTyp(value));
}
} // namespace

// Each test builds a case at index 0, fills in a few fields and compares the lines from
// fehlendeAngaben with the expected ones. The refund hook and the record schema hook are global
// state that outlives a test function, so whoever sets one must also reset it.
class TestVollstaendigkeit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, also when a check failed
    // and the function returned early.
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        // Without the reset the refund answer of one row would still hold in the next test, which
        // sets no such hook.
        ElsterVollstaendigkeit::setErstattungHook(nullptr);
    }

    void missingItems_data()
    {
        QTest::addColumn<bool>("id");
        QTest::addColumn<bool>("taxNumber");
        QTest::addColumn<bool>("iban");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<bool>("spouse");
        QTest::addColumn<QStringList>("missing");  // the start of each line
        // Only the beginnings are kept here, so the rest of each line may be reworded without
        // touching the table.
        const QString idM = QStringLiteral("Die Identifikationsnummer der steuerpflichtigen Person fehlt");
        const QString idF = QStringLiteral("Die Identifikationsnummer des Ehegatten fehlt");
        const QString stnr = QStringLiteral("Die Steuernummer fehlt");
        const QString konto = QStringLiteral("Die Berechnung ergibt eine Erstattung, aber es fehlt die IBAN");
        QTest::newRow("complete") << true << true << true << true << false << QStringList();
        // The order counts, since the lines are compared by position: identification number, tax
        // number, then account.
        QTest::newRow("nothing given") << false << false << false << true << false << QStringList{idM, stnr, konto};
        QTest::newRow("no account for a back payment") << true << true << false << false << false << QStringList();
        // Differs from the row above only in the refund, which alone makes the missing IBAN count.
        QTest::newRow("no account for a refund") << true << true << false << true << false << QStringList{konto};
        QTest::newRow("no tax number") << true << false << true << false << false << QStringList{stnr};
        // The taxpayer's number is given, so the one line expected is the spouse's.
        QTest::newRow("spouse without number") << true << true << true << false << true << QStringList{idF};
    }
    void missingItems()
    {
        QFETCH(bool, id);
        QFETCH(bool, taxNumber);
        QFETCH(bool, iban);
        QFETCH(bool, refund);
        QFETCH(bool, spouse);
        QFETCH(QStringList, missing);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        Steuer* s = kx_neuesProjekt(0);
        // The name is set in every row, so even "nothing given" has an entry for the taxpayer.
        setze(s, "Aa_[M]\\Aa0001_", "aa1_Name", QStringLiteral("Muster"));
        // A false column leaves the field unset; it does not store an empty text.
        if (id)
            setze(s, "Aa_[M]\\Aa0001_", "aa1_IdentifikationsnummerString", QStringLiteral("86095742719"));
        if (taxNumber)
            setze(s, "Ad_[M]\\Ad0031_", "ad31_Steuernummer.Beide", QStringLiteral("181/815/08155"));
        if (iban)
            setze(s, "Bk_[M]\\Bk0001_", "IBAN", QStringLiteral("DE89370400440532013000"));
        // A first name in the spouse's record is all that brings the spouse in; the number is left
        // out on purpose.
        if (spouse)
            setze(s, "Aa_[M]\\Aa0006_", "aa6_Vorname", QStringLiteral("Max"));
        // The hook answers in place of a computed result, so the row decides whether there is a
        // refund. The flag is captured by value.
        ElsterVollstaendigkeit::setErstattungHook([refund](ProjektIndex) { return refund; });
        const QStringList lines = ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex(0), BESITZER_BEIDE);
        // Comparing the sizes first ends the test on a mismatch, which keeps missing.at(i) in the
        // loop within range.
        QCOMPARE(lines.size(), missing.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).startsWith(missing.at(i)), qPrintable(lines.at(i)));
        const QString html = ElsterVollstaendigkeit::alsHtml(lines);
        // The HTML must be empty exactly when nothing is missing; its wording is not checked.
        QCOMPARE(html.isEmpty(), missing.isEmpty());
    }

    // A share of the wage above the wage holds the sending back, named with
    // both figures, in every certificate of either person; an equal share
    // or one beside an empty wage does not.
    void sharesAboveTheWageHoldTheSendingBack()
    {
        kxRecordSchema lohn;
        lohn.path = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
        lohn.title = QStringLiteral("Lohnsteuerbescheinigung");
        kxFieldSchema brutto;
        brutto.name = QStringLiteral("Bruttoarbeitslohn");
        brutto.type = kxFieldType::Amount;
        brutto.label = QStringLiteral("Bruttoarbeitslohn");
        // The copy takes over the Amount type; name and label are replaced below.
        kxFieldSchema kv = brutto;
        kv.name = QStringLiteral("KrankenversicherungAN");
        kv.label = QStringLiteral("Arbeitnehmeranteil Krankenversicherung");
        // The limit refers to the other field by its name, not by its label.
        kv.notAbove = brutto.name;
        lohn.fields = {brutto, kv};
        // Matching on part of the path lets one schema serve both persons and every numbered
        // certificate. The lambda refers to the local lohn, so the hook must be gone before lohn
        // is.
        kxFormSchemas::setRecordSchemaHook([&lohn](const QString& path) -> const kxRecordSchema* {
            return path.contains(QLatin1String("Sts0003_")) ? &lohn : nullptr;
        });
        ProjektIndex::setActiveIndex(0);
        Steuer* s = kx_neuesProjekt(0);
        // Both numbers are filled in so that their lines stay out of the lists compared below.
        setze(s, "Aa_[M]\\Aa0001_", "aa1_IdentifikationsnummerString", QStringLiteral("86095742719"));
        setze(s, "Ad_[M]\\Ad0031_", "ad31_Steuernummer.Beide", QStringLiteral("181/815/08155"));
        // Amounts are given in cents: 4000000 is 40.000,00 €.
        const auto euro = [s](const char* record, const char* field, qint64 cents) {
            s->getVar(QString::fromLatin1(field), QString::fromLatin1(record), true)->setValue(DatenTyp(EuroType::fromCents(cents)));
        };
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", 4000000);
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "KrankenversicherungAN", 4000000);   // equal: possible
        euro("Ad_[M]\\Sts0000_\\Sts0003_[1]", "KrankenversicherungAN", 90000);  // no wage there
        QCOMPARE(ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex(0), BESITZER_BEIDE), QStringList());
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "KrankenversicherungAN", 4500000);
        euro("Ad_[F]\\Sts0000_\\Sts0003_[1]", "Bruttoarbeitslohn", 100000);
        // One cent above the wage of 100000 cents, the smallest excess that must be reported.
        euro("Ad_[F]\\Sts0000_\\Sts0003_[1]", "KrankenversicherungAN", 100001);
        // Fetched while the schema is still hooked in, but compared only at the end of the test.
        const QStringList lines = ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex(0), BESITZER_BEIDE);
        // The taxpayer's own return is not held back by the spouse's certificate.
        const QStringList own = ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex(0), BESITZER_STPFL);
        kxFormSchemas::setRecordSchemaHook(nullptr);
        // The taxpayer's line comes first in the joint list, and it is the only one in the
        // taxpayer's own.
        QCOMPARE(own, lines.mid(0, 1));
        // A value outside its field's range, as a file or an import may hold it.
        kxRecordSchema kind = lohn;
        // Index 1 is the health insurance share. The change is made to a copy, so lohn keeps no
        // minimum.
        kind.fields[1].minimum = 0;
        kxFormSchemas::setRecordSchemaHook([&kind](const QString& path) -> const kxRecordSchema* {
            return path.contains(QLatin1String("Sts0003_")) ? &kind : nullptr;
        });
        // -100 cents is -1,00 €, below the minimum of 0 but not above the wage, so the range line
        // stands alone.
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "KrankenversicherungAN", -100);
        const QStringList range = ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex(0), BESITZER_STPFL);
        kxFormSchemas::setRecordSchemaHook(nullptr);
        QCOMPARE(range, QStringList{QStringLiteral("Lohnsteuerbescheinigung – Arbeitnehmeranteil Krankenversicherung: -1,00 € "
                                                   "ist hier nicht möglich. Bitte geben Sie einen Betrag ab 0 € ein; kleinere "
                                                   "Werte sind hier nicht möglich.")});
        // Here the whole text is compared, with record title, field label and both figures, the
        // taxpayer before the spouse.
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("Lohnsteuerbescheinigung – Arbeitnehmeranteil Krankenversicherung: 45.000,00 € "
                                             "ist mehr als Bruttoarbeitslohn (40.000,00 €); das kann nicht sein. Bitte "
                                             "prüfen Sie die Beträge."),
                              QStringLiteral("Lohnsteuerbescheinigung – Arbeitnehmeranteil Krankenversicherung: 1.000,01 € "
                                             "ist mehr als Bruttoarbeitslohn (1.000,00 €); das kann nicht sein. Bitte "
                                             "prüfen Sie die Beträge.")}));
    }
};

QUON_TEST(TestVollstaendigkeit)
#include "tst_vollstaendigkeit.moc"
