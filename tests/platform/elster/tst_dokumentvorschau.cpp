// The document window's buttons: the current document printed on the
// printer the user chose (here a PDF file) and saved as a PDF, a PDF as it
// is, a text page as a PDF of its text; a failed save is told, nothing half
// written is left.
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/elsterpdf.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace KltServices::Interaction;

namespace {

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

class TestDokumentVorschau : public QObject
{
    Q_OBJECT
private slots:
    void printAndSave_data()
    {
        QTest::addColumn<bool>("text");
        QTest::newRow("a PDF") << false;
        QTest::newRow("a text page") << true;
    }
    void printAndSave()
    {
        QFETCH(bool, text);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("bericht.pdf"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ElsterPdf::fromHtml(QStringLiteral("Sendebericht"),
                                        QStringLiteral("<h2>Sendebericht</h2><p>Transferticket: FA123</p>")));
        }
        PdfDokument doc = text ? PdfDokument::fromText(QStringLiteral("Sendebericht\nTransferticket: FA123"), 0)
                               : PdfDokument(source, 0, 0, 0);
        QVERIFY(doc.isValid());
        doc.setTitel(0, QStringLiteral("ELSTER Sendebericht"));
        auto* window = new kxDokumentVorschau(nullptr, {doc});
        const QString printed = dir.filePath(QStringLiteral("gedruckt.pdf"));
        const QString saved = dir.filePath(QStringLiteral("gespeichert.pdf"));
        ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("ELSTER Sendebericht drucken")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<QPrintDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(printed);
            return int(QDialog::Accepted);
        });
        script.expect(Kind::FileSave).title(QStringLiteral("Als PDF speichern")).answerValue(saved);
        // Into a folder that does not exist: told, nothing written.
        const QString nowhere = dir.filePath(QStringLiteral("fehlt/x.pdf"));
        script.expect(Kind::FileSave).title(QStringLiteral("Als PDF speichern")).answerValue(nowhere);
        script.expect(Kind::Message).text(QStringLiteral("konnte nicht als PDF gespeichert werden")).answer(QStringLiteral("OK"));
        window->druckenButton()->click();
        window->speichernButton()->click();
        QVERIFY(!window->alsPdfSpeichern());
        QVERIFY(script.verify());
        // A PDF's pages are printed as pictures of the pages, a text page as text.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {printed});
        QVERIFY(info.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        if (text)
            QVERIFY2(pdfText(printed).contains(QStringLiteral("Transferticket: FA123")), qPrintable(pdfText(printed)));
        QVERIFY2(pdfText(saved).contains(QStringLiteral("Transferticket: FA123")), qPrintable(pdfText(saved)));
        QVERIFY(!QFile::exists(nowhere));
        // "Schließen" closes the window (and deletes it).
        QPointer<kxDokumentVorschau> guard(window);
        window->show();
        window->schliessenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    }
};

QUON_TEST(TestDokumentVorschau)
#include "tst_dokumentvorschau.moc"
