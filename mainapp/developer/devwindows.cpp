/*
 * Builds two tool windows for developers and stores one open flag for each. The command window
 * turns typed text into a command event, hands it to the main window directly and logs the answer
 * in the same call. The spy window listens to the application's focus signal and gathers its facts
 * from the focused widget and that widget's parents. The open flag is separate from the windows:
 * the functions in DevWindows work on whichever ini group they are given.
 */
#include <mainapp/developer/devwindows.h>

#include <platform/core/quonini.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxwmcommand.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString DevWindows::cmdGroup()
{
    return QStringLiteral("DevCmdWin");
}

QString DevWindows::spyGroup()
{
    return QStringLiteral("DevSpyWin");
}

bool DevWindows::wasVisible(const QString& group)
{
    // A group without the key reads as 0, so a window that was never opened counts as closed.
    return QuonIni(group).getInt(QStringLiteral("visible"), 0) != 0;
}

void DevWindows::setVisible(const QString& group, bool visible)
{
    QuonIni(group).writeInt(QStringLiteral("visible"), visible ? 1 : 0, true);
}

kxDevCmdWindow::kxDevCmdWindow(QWidget* mainWindow) : QDialog(mainWindow, Qt::Tool), m_main(mainWindow)
{
    setObjectName(QStringLiteral("kxDevCmdWindow"));
    setWindowTitle(QStringLiteral("Befehlsfenster"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("devCmdId"));
    m_id->setPlaceholderText(QStringLiteral("z. B. 3012 oder 0x0bc4"));
    form->addRow(QStringLiteral("Befehlsnummer:"), m_id);
    layout->addLayout(form);
    auto* go = new QPushButton(QStringLiteral("Ausführen"), this);
    go->setObjectName(QStringLiteral("devCmdRun"));
    layout->addWidget(go);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    layout->addWidget(m_log, 1);
    connect(go, &QPushButton::clicked, this, [this] { run(m_id->text()); });
    connect(m_id, &QLineEdit::returnPressed, this, [this] { run(m_id->text()); });
    resize(320, 260);
}

int kxDevCmdWindow::run(const QString& text)
{
    bool ok = false;
    // Base 0 lets the prefix decide: "0x0bc4" and "3012" give the same id, while a leading zero
    // means octal, so "010" is 8.
    const uint id = text.trimmed().toUInt(&ok, 0);
    // The main window may be gone by now, which leaves the guarded pointer null. The cast then
    // gives null too, as it does for a widget of another class, and the check below refuses both.
    auto* main = qobject_cast<kxCommonMainWindow*>(m_main.data());
    // The event carries 16 bits. Without the upper limit 65537 would be cut down to 1 and run a
    // different command.
    if (!ok || id == 0 || id > 0xFFFF || !main) {
        m_log->appendPlainText(QStringLiteral("%1: keine Befehlsnummer").arg(text.trimmed()));
        return -1;
    }
    kxCommandEvt event(main, quint16(id));
    const int answer = main->command(&event);
    m_log->appendPlainText(QStringLiteral("%1 → %2").arg(id).arg(answer));
    return answer;
}

kxDevSpyWindow::kxDevSpyWindow(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("kxDevSpyWindow"));
    setWindowTitle(QStringLiteral("Spion"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("devSpyText"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    // Focus moving into this window is ignored, so selecting the shown text with the mouse does
    // not replace it. When the focus leaves the application, now is null and the last widget stays
    // on display.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() != this)
            inspect(now);
    });
    // The signal reports only later changes, so the widget focused at opening is read once by
    // hand.
    inspect(QApplication::focusWidget());
    resize(360, 160);
}

void kxDevSpyWindow::inspect(QWidget* widget)
{
    if (!widget) {
        m_text->setText(QStringLiteral("Kein Fenster hat den Fokus."));
        return;
    }
    QString dlgPath, record;
    // The search starts at the widget itself and climbs. Each property comes from the nearest
    // widget that has it, so the two may stem from different levels; the walk ends once both are
    // found.
    for (QWidget* w = widget; w && (dlgPath.isEmpty() || record.isEmpty()); w = w->parentWidget()) {
        if (dlgPath.isEmpty())
            dlgPath = w->property("dlgPath").toString();
        if (record.isEmpty())
            record = w->property("editPath").toString();
    }
    // One arg call fills all five places in a single pass, so a "%4" inside a window title stays
    // plain text.
    m_text->setText(QStringLiteral("Klasse: %1\nObjektname: %2\nFenster: %3\nDialogpfad: %4\nDatensatz: %5")
                        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                             widget->window()->windowTitle(), dlgPath.isEmpty() ? QStringLiteral("–") : dlgPath,
                             record.isEmpty() ? QStringLiteral("–") : record));
}

QString kxDevSpyWindow::text() const
{
    return m_text->text();
}
