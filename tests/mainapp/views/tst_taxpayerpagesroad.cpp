// Every form page of the taxpayer's road as a user sees it, from the
// program's own start-up, on a 1024 x 768 and a 1280 x 800 screen: a single
// employee's case and a couple's (wage certificates of both, two children,
// the spouse, an account, the tax office) opened from the command line, each
// page of the navigation chosen as a click chooses it. On each page and at
// each size every choice list shows each of its entries whole in the open
// list and, once chosen, in the box (at 1024 pixels the longest in its
// tooltip), every filled field shows its whole
// value, the page needs no sideways scrolling, the navigation marks the
// page shown and shows each of its names whole (on more lines where
// needed, broken at joints and syllables, the name in its tooltip), a
// unit stands beside its field, the tax office stands once on its
// page, and the log holds no error. The pictures go to QUON_SCREENSHOT_DIR
// when it is set.
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/softhyphens.h>
#include <platform/system/log.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace QuonProgramRun;

namespace {

void setValue(Steuer* s, const QString& record, const QString& field, const DatenTyp& value)
{
    WrittenCase::setValue(s, record, field, value);
}

// A person in Nordrhein-Westfalen, roman catholic, with a long street and
// town, an account and a tax office; the couple's case adds the spouse (of
// the community with the longest name in the religion list), her
// wage certificate and two children.
QString writeCase(const QString& path, bool couple)
{
    Steuer* s = WrittenCase::newNamedCase(path, 2018, QStringLiteral("Maximilian"));
    const QString person = QStringLiteral("Aa_[M]\\Aa0001_");
    setValue(s, person, QStringLiteral("aa1_Anrede"), DatenTyp(1));
    setValue(s, person, QStringLiteral("aa1_Geburtsdatum"), DatenTyp(QStringLiteral("14.03.1979")));
    setValue(s, person, QStringLiteral("aa1_Strasse"), DatenTyp(QStringLiteral("Hohenzollernstraße")));
    setValue(s, person, QStringLiteral("aa1_Hausnummer"), DatenTyp(QStringLiteral("112 a")));
    setValue(s, person, QStringLiteral("aa1_PLZ"), DatenTyp(QStringLiteral("41061")));
    setValue(s, person, QStringLiteral("aa1_Ort"), DatenTyp(QStringLiteral("Mönchengladbach")));
    setValue(s, person, QStringLiteral("aa1_Bundesland"), DatenTyp(10));
    setValue(s, person, QStringLiteral("aa1_Religion"), DatenTyp(QStringLiteral("rk")));
    setValue(s, person, QStringLiteral("aa1_IdentifikationsnummerString"), DatenTyp(QStringLiteral("86095742719")));
    setValue(s, person, QStringLiteral("aa1_AusgeuebterBeruf"), DatenTyp(QStringLiteral("Maschinenbauingenieur")));
    setValue(s, person, QStringLiteral("aa1_eMail"), DatenTyp(QStringLiteral("maximilian.muster@example.de")));
    setValue(s, person, QStringLiteral("aa1_Familienstand"), DatenTyp(couple ? 1 : 0));
    const QString office = QStringLiteral("Ad_[M]\\Ad0031_");
    setValue(s, office, QStringLiteral("ad31_Bundesland.Beide"), DatenTyp(10));
    setValue(s, office, QStringLiteral("ad31_Finanzamt.Beide"), DatenTyp(QStringLiteral("Mönchengladbach")));
    setValue(s, office, QStringLiteral("ad31_Steuernummer.Beide"), DatenTyp(QStringLiteral("133/5678/9012")));
    const QString bank = QStringLiteral("Bk_[M]\\Bk0001_[1]");
    setValue(s, bank, QStringLiteral("Kontoinhaber"), DatenTyp(QStringLiteral("Maximilian Muster")));
    setValue(s, bank, QStringLiteral("IBAN"), DatenTyp(QStringLiteral("DE02120300000000202051")));
    setValue(s, bank, QStringLiteral("Kreditinstitut"), DatenTyp(QStringLiteral("Deutsche Kreditbank Berlin")));
    const QString wage = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]");
    setValue(s, wage, QStringLiteral("Arbeitgeber"), DatenTyp(QStringLiteral("Rheinische Maschinenbau GmbH")));
    setValue(s, wage, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType::fromCents(5423500)));
    setValue(s, wage, QStringLiteral("Lohnsteuer"), DatenTyp(EuroType::fromCents(981200)));
    if (couple) {
        setValue(s, person, QStringLiteral("aa1_VerheiratetSeit"), DatenTyp(QStringLiteral("12.06.2008")));
        setValue(s, person, QStringLiteral("aa1_Veranlagungsart"), DatenTyp(1));
        setValue(s, person, QStringLiteral("aa1_beideEintragen"), DatenTyp(1));
        const QString spouse = QStringLiteral("Aa_[M]\\Aa0006_");
        setValue(s, spouse, QStringLiteral("aa6_Vorname"), DatenTyp(QStringLiteral("Eva-Maria")));
        setValue(s, spouse, QStringLiteral("aa6_Name"), DatenTyp(QStringLiteral("Muster")));
        setValue(s, spouse, QStringLiteral("aa6_Anrede"), DatenTyp(2));
        setValue(s, spouse, QStringLiteral("aa6_Geburtsdatum"), DatenTyp(QStringLiteral("02.11.1981")));
        setValue(s, spouse, QStringLiteral("aa6_Religion"), DatenTyp(QStringLiteral("ib")));
        setValue(s, spouse, QStringLiteral("aa6_Bundesland"), DatenTyp(10));
        setValue(s, office, QStringLiteral("ad31_hatAngabenGatte"), DatenTyp(1));
        setValue(s, office, QStringLiteral("ad31_Steuernummer.Mann"), DatenTyp(QStringLiteral("133/5678/9012")));
        setValue(s, office, QStringLiteral("ad31_Steuernummer.Frau"), DatenTyp(QStringLiteral("133/5678/9020")));
        const QString spouseWage = QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_[1]");
        setValue(s, spouseWage, QStringLiteral("Arbeitgeber"), DatenTyp(QStringLiteral("Stadtsparkasse Mönchengladbach")));
        setValue(s, spouseWage, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType::fromCents(3187000)));
        for (const auto& [nr, name] : {std::pair<int, const char*>{1, "Lina"}, {2, "Paul"}}) {
            const QString child = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}").arg(nr);
            setValue(s, child, QStringLiteral("ki1_Vorname"), DatenTyp(QString::fromLatin1(name)));
            setValue(s, child, QStringLiteral("ki1_Name"), DatenTyp(QStringLiteral("Muster")));
            setValue(s, child, QStringLiteral("ki1_Kindschaftsverhaeltnis"), DatenTyp(1));
            setValue(s, child, QStringLiteral("ki1_Kindergeld"), DatenTyp(EuroType::fromCents(231600)));
        }
    }
    return WrittenCase::saveNamedCase(path);
}

kxNaviView* navigation(kxQvkMainWindow* w)
{
    return w ? qobject_cast<kxNaviView*>(w->mainNaviView()) : nullptr;
}

// The pages of forms the navigation shows, in its order: node id and the
// title with its parents'.
QList<QPair<int, QString>> formNodes(kxQvkMainWindow* w)
{
    QList<QPair<int, QString>> out;
    kxNaviView* navi = navigation(w);
    if (!navi)
        return out;
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it) {
        bool hidden = false;
        QStringList path;
        for (QTreeWidgetItem* i = *it; i; i = i->parent()) {
            hidden = hidden || i->isHidden();
            path.prepend(i->text(0));
        }
        const kxNaviNode* node = navi->nodeById((*it)->data(0, Qt::UserRole).toInt());
        if (!hidden && node && node->kind == 0 && node->formNr > 0 && !node->dataPath.isEmpty())
            out << qMakePair(node->id, path.join(QLatin1Char('/')));
    }
    return out;
}

// The width a choice list has for its text beside the arrow.
int editWidth(QComboBox* box)
{
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    opt.subControls = QStyle::SC_All;
    return box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
}

// What the shown pages cut: entries of choice lists and values of fields
// wider than their input, and a page wider than the room it has. Each
// finding names the page and the field.
QStringList cutOnPages(FormularApp* app, const QString& where, bool wide)
{
    QStringList found;
    for (kxFormPage* page : app->formPages()) {
        if (!page->isVisible())
            continue;
        // The inputs of every section stand in one column.
        QSet<int> columns;
        for (const QString& name : page->valueControls())
            columns << page->getControl(name)->mapTo(page, QPoint(0, 0)).x();
        if (columns.size() > 1)
            found << QStringLiteral("%1: die Eingaben stehen nicht in einer Spalte (%2 Anfänge)").arg(where).arg(columns.size());
        for (const QString& name : page->valueControls()) {
            QWidget* control = page->getControl(name);
            if (auto* box = qobject_cast<QComboBox*>(control)) {
                // On the wider screen the box shows each of its entries whole once
                // chosen; on the narrower one an entry wider than the box reads
                // whole in its tooltip; the open list shows each entry.
                const int room = editWidth(box);
                for (int i = 0; i < box->count(); ++i) {
                    const QString entry = box->itemText(i);
                    const int need = box->fontMetrics().horizontalAdvance(entry);
                    const bool tip = !wide && i == box->currentIndex() && box->toolTip() == entry;
                    if (need > room && (wide || i == box->currentIndex()) && !tip)
                        found << QStringLiteral("%1: %2 zeigt \"%3\" nicht ganz (%4 > %5)")
                                     .arg(where, name, entry)
                                     .arg(need)
                                     .arg(room);
                }
                const int listRoom = qMax(box->view()->minimumWidth(), box->width()) - 3 * box->fontMetrics().averageCharWidth();
                for (int i = 0; i < box->count(); ++i)
                    if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > listRoom)
                        found << QStringLiteral("%1: die Liste von %2 schneidet \"%3\" ab")
                                     .arg(where, name, box->itemText(i));
            } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
                // A unit ("EUR") stands just beside its field.
                if (auto* unit = page->findChild<QLabel*>(name + QStringLiteral(".einheit"))) {
                    const int gap = unit->mapTo(page, QPoint(0, 0)).x() - line->mapTo(page, QPoint(line->width(), 0)).x();
                    if (gap > 20)
                        found << QStringLiteral("%1: „%2“ steht %3 Pixel neben %4").arg(where, unit->text()).arg(gap).arg(name);
                }
                // The text margins of the style's line edit: the frame and two pixels each side.
                const int frame = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, line);
                const int room = line->width() - 2 * frame - 4 - line->textMargins().left() - line->textMargins().right();
                const int need = line->fontMetrics().horizontalAdvance(line->text());
                if (need > room)
                    found << QStringLiteral("%1: %2 zeigt \"%3\" nicht ganz (%4 > %5)")
                                 .arg(where, name, line->text())
                                 .arg(need)
                                 .arg(room);
            }
        }
    }
    for (QWidget* p = app->formPages().isEmpty() ? nullptr : app->formPages().first()->parentWidget(); p;
         p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            if (area->horizontalScrollBar()->maximum() > 0)
                found << QStringLiteral("%1: die Seite muss seitwärts geschoben werden (%2 Pixel)")
                             .arg(where)
                             .arg(area->horizontalScrollBar()->maximum());
            break;
        }
    return found;
}

// The navigation's names the user cannot read whole: a word wider than its
// row that does not break at a joint or a syllable (a name a user gave a
// record as well as one of the program's), more lines than the row is
// high, or the name missing from its tooltip. Each names its entry.
QStringList cutInNavigation(kxNaviView* navi, const QString& where)
{
    QStringList found;
    QTreeWidget* tree = navi->treeWidget();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        bool shown = !item->isHidden();
        for (QTreeWidgetItem* up = item->parent(); up && shown; up = up->parent())
            shown = up->isExpanded() && !up->isHidden();
        if (!shown)
            continue;
        const QString name = item->text(0);
        if (item->toolTip(0) != name)
            found << QStringLiteral("%1: „%2“ ohne seinen Namen als Tooltip").arg(where, name);
        const QRect row = tree->visualItemRect(item);
        const int room = row.width() - 2 * margin;
        const QString breakable = kxSyllableHyphens(name, tree->fontMetrics(), room);
        // Broken only between words, at joints and syllables: no line wider than the row.
        const QRect need = tree->fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, breakable);
        if (need.width() > room || need.height() > row.height())
            found << QStringLiteral("%1: die Navigation zeigt „%2“ nicht ganz (%3x%4 in %5x%6)")
                         .arg(where, name)
                         .arg(need.width())
                         .arg(need.height())
                         .arg(room)
                         .arg(row.height());
    }
    return found;
}

// The labels of the page's fields that name a tax office.
int officeFields(FormularApp* app)
{
    int count = 0;
    for (kxFormPage* page : app->formPages())
        for (const QString& name : page->valueControls())
            if (name.startsWith(QLatin1String("ad31_Finanzamt")))
                ++count;
    return count;
}

QString fileName(const QString& title)
{
    QString out = title;
    out.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9ÄÖÜäöüß]+")), QStringLiteral("-"));
    return out;
}

} // namespace

class TestTaxpayerPagesRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void everyPageShowsItsFieldsWhole_data()
    {
        QTest::addColumn<bool>("couple");
        QTest::newRow("ledig") << false;
        QTest::newRow("Ehepaar") << true;
    }
    void everyPageShowsItsFieldsWhole()
    {
        QFETCH(bool, couple);
        QuonFixture fixture;
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("Maximilian Muster 2018.quon")), couple);
        QVERIFY(!file.isEmpty());
        const QDir shots = screenshotDir(fixture.dir.path());
        const QString tag = couple ? QStringLiteral("paar") : QStringLiteral("ledig");

        ProgramRun run;
        run.opensCaseAtStart = true;
        QList<QPair<int, QString>> nodes;
        QStringList seen, cut, offices, headings, unmarked;
        const quint64 errorsBefore = KltPlatformApi::LogCapture::errorCount();
        run.thenWhen(
               [] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr && !startCenterShown() && mainWindow(); },
               QStringLiteral("Fall geöffnet"), [&] { nodes = formNodes(mainWindow()); });
        // Each page chosen, then looked at on both screens.
        const int most = 40;
        for (int i = 0; i < most; ++i) {
            run.then([&, i] {
                   if (i >= nodes.size())
                       return;
                   kxNaviView* navi = navigation(mainWindow());
                   run.check(navi && navi->activateNode(nodes.at(i).first), nodes.at(i).second);
               })
                .thenWhen([&, i] { return i >= nodes.size() || shownForm(mainWindow()); },
                          QStringLiteral("Formular"), [&, i, tag] {
                              if (i >= nodes.size())
                                  return;
                              FormularApp* app = shownForm(mainWindow());
                              const QString title = nodes.at(i).second;
                              seen << title;
                              kxNaviView* navi = navigation(mainWindow());
                              QTreeWidgetItem* marked = navi->treeWidget()->currentItem();
                              if (!marked || marked->data(0, Qt::UserRole).toInt() != nodes.at(i).first)
                                  unmarked << title + QStringLiteral(" → ") + (marked ? marked->text(0) : QStringLiteral("nichts"));
                              for (const QSize& size : {QSize(1024, 768), QSize(1280, 800)}) {
                                  mainWindow()->window()->resize(size);
                                  QCoreApplication::processEvents();
                                  QCoreApplication::processEvents();
                                  const QString where = QStringLiteral("%1 bei %2x%3").arg(title).arg(size.width()).arg(size.height());
                                  cut << cutOnPages(app, where, size.width() >= 1280) << cutInNavigation(navi, where);
                                  // The computation's result fills its page, no empty form below it.
                                  if (auto* result = app->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis"));
                                      result && result->isVisible()) {
                                      auto* pages = app->findChild<QScrollArea*>(QStringLiteral("formPages"));
                                      if ((pages && pages->isVisible()) || result->height() < app->height() / 2)
                                          cut << where + QStringLiteral(": das Ergebnis füllt die Seite nicht");
                                      // Its lines break between words or at a joint, never inside a word.
                                      for (QTextBlock b = result->document()->begin(); b.isValid(); b = b.next()) {
                                          const QTextLayout* lines = b.layout();
                                          for (int l = 0; lines && l + 1 < lines->lineCount(); ++l) {
                                              const QTextLine line = lines->lineAt(l);
                                              const QChar last = b.text().at(line.textStart() + line.textLength() - 1);
                                              if (!last.isSpace() && last != QChar(0x00AD) && last != QLatin1Char('-'))
                                                  cut << where + QStringLiteral(": „%1“ bricht im Wort um").arg(b.text());
                                          }
                                      }
                                      // (a pixel of the layout's rounding left over shows nothing)
                                      if (const int over = result->horizontalScrollBar()->maximum(); over > 1)
                                          cut << where + QStringLiteral(": das Ergebnis muss seitwärts geschoben werden (%1 Pixel)").arg(over);
                                  }
                                  mainWindow()->window()->grab().save(
                                      shots.filePath(QStringLiteral("seite-%1-%2-%3-%4x%5.png")
                                                         .arg(tag)
                                                         .arg(i, 2, 10, QLatin1Char('0'))
                                                         .arg(fileName(title))
                                                         .arg(size.width())
                                                         .arg(size.height())));
                              }
                              if (officeFields(app) > 1)
                                  offices << title;
                              // The page of one record ("Kind 2: Paul") is headed with its number.
                              static const QRegularExpression numbered(QStringLiteral("/(\\w+) (\\d+): [^/]*$"));
                              const QRegularExpressionMatch m = numbered.match(title);
                              const QString heading = app->getFormView()->rowCount() ? app->getFormView()->item(0, 0)->text() : QString();
                              if (m.hasMatch() && !heading.endsWith(m.captured(1) + QLatin1Char(' ') + m.captured(2)))
                                  headings << title + QStringLiteral(" → ") + heading;
                          });
        }
        QCOMPARE(run.run({QStringLiteral("quon"), file}), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(nodes.size() <= most, qPrintable(QString::number(nodes.size())));
        const QString all = seen.join(QLatin1Char('|'));
        QStringList wanted{QStringLiteral("Allgemeine Angaben/Steuerpflichtige Person"),
                           QStringLiteral("Allgemeine Angaben/Finanzamt und Steuernummer"),
                           QStringLiteral("Allgemeine Angaben/Bankverbindung"),
                           QStringLiteral("Arbeitnehmer/Lohnsteuerbescheinigung")};
        if (couple)
            wanted << QStringLiteral("Allgemeine Angaben/Ehegatte / Lebenspartner") << QStringLiteral("Kind 2: Paul")
                   << QStringLiteral("Arbeitnehmer (Ehegatte)/Lohnsteuerbescheinigung (Ehegatte)");
        for (const QString& page : wanted)
            QVERIFY2(all.contains(page), qPrintable(QStringLiteral("nicht gesehen: %1 in %2").arg(page, all)));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join('\n')));
        QVERIFY2(headings.isEmpty(), qPrintable(headings.join('\n')));
        QVERIFY2(offices.isEmpty(), qPrintable(QStringLiteral("mehr als ein Finanzamt auf: ") + offices.join(", ")));
        const QStringList errors = KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Error);
        QVERIFY2(KltPlatformApi::LogCapture::errorCount() == errorsBefore, qPrintable(errors.join('\n')));
    }
};

QUON_TEST(TestTaxpayerPagesRoad)
#include "tst_taxpayerpagesroad.moc"
