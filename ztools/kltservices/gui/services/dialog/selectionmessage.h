#pragma once
// The choice dialog: one large button per choice; a click yields the
// button's value, any other end of the dialog yields no choice.
//
//   KLT::SelectionMessageBox<E>     the buttons and the result
//   KltServices::SelectionMessage<E> macro replacement, help and links, the
//                                    guarded modal run, and select()
//
// E is a local enumeration of choices, int (each button carries an int, -1
// is no choice) or void (the value is the button's position, -1 no choice).
// In the program's test run and in terminal applications nothing is shown
// and the answer is no choice; a test's interaction script takes precedence.
#include <platform/services/appcontext.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/widgets/overviewbutton.h>
#include <platform/widgets/selectionmessageboxbase.h>

#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVBoxLayout>
#include <QVector>
#include <QtGlobal>

#include <optional>
#include <type_traits>

namespace KLT {

namespace detail {
template <typename E>
struct SelectionChoice {
    using type = E;
};
template <>
struct SelectionChoice<void> {
    using type = int;
};
} // namespace detail

template <typename E>
class SelectionMessageBox : public SelectionMessageBoxBase
{
public:
    using Choice = typename detail::SelectionChoice<E>::type;
    static constexpr bool isEnumForm = std::is_enum<Choice>::value;
    static constexpr bool isPositionForm = std::is_void<E>::value;
    static_assert(isEnumForm || std::is_same<Choice, int>::value, "E is an enumeration, int or void");

    class Button : public ButtonBase
    {
    public:
        Button(Choice choice, const QString& iconKey, const QSize& iconSize, const QString& title,
               const QString& description = QString(), const QString& note = QString())
            : ButtonBase(iconKey, iconSize, title, description, note), m_choice(choice)
        {
        }
        // The void form builds its list from bare records; the value is the position.
        Button(const ButtonBase& base) : ButtonBase(base), m_choice(Choice(-1)) {}  // NOLINT
        Choice choice() const { return m_choice; }

    private:
        Choice m_choice;
    };

    SelectionMessageBox(QWidget* parent, const QString& title, const QString& text, const QString& details,
                        const QVector<Button>& buttonRecords, KLT::DialogButton::ButtonType buttonType,
                        const QString& help)
        : SelectionMessageBoxBase(parent, title, text, details, buttonType, help), result(noChoiceValue()),
          buttons(buttonRecords)
    {
        QLayout* column = buttonsContainer()->layout();
        for (int i = 0; i < buttons.size(); ++i) {
            const Button& record = buttons.at(i);
            auto* frame = new QFrame(buttonsContainer());
            frame->setObjectName(QStringLiteral("buttonContainer"));
            auto* frameLayout = new QVBoxLayout(frame);
            frameLayout->setContentsMargins(0, 0, 0, 0);
            frameLayout->setSpacing(0);
            auto* button = new KLT::OverviewButton(frame);
            button->setIcon(record.iconKey, record.iconSize);
            button->setTitle(record.title);
            button->setDescription(record.description);
            button->setNote(record.note);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            const Choice value = isPositionForm ? Choice(i) : record.choice();
            QObject::connect(button, &QAbstractButton::clicked, this, [this, value, i] {
                result = value;
                noChoice = false;
                clickedPosition = i;
                accept();
            });
            frameLayout->addWidget(button);
            column->addWidget(frame);
            buttonWidgets.append(button);
        }
        if (!buttonWidgets.isEmpty())
            buttonWidgets.first()->setFocus();
    }

    ~SelectionMessageBox() override = default;

    int exec() override
    {
        resetResult();
        return QDialog::exec();
    }

    // No choice in the int and void forms; an unspecified value in the enumeration form.
    static Choice noChoiceValue() { return Choice(-1); }

    void resetResult()
    {
        result = noChoiceValue();
        noChoice = true;
        clickedPosition = -1;
    }

    Choice result;
    // True until a choice button is clicked (every form; the int and void
    // forms also read it as result == -1).
    bool noChoice = true;
    QVector<Button> buttons;
    QVector<KLT::OverviewButton*> buttonWidgets;
    // Position of the clicked button, -1 for none.
    int clickedPosition = -1;
};

} // namespace KLT

namespace KltServices {

template <typename E>
class SelectionMessage : public KLT::SelectionMessageBox<E>
{
public:
    using Box = KLT::SelectionMessageBox<E>;
    using Button = typename Box::Button;
    using Choice = typename Box::Choice;
    // select(): the chosen value (int and void forms: -1 for no choice;
    // enumeration form: an empty optional for no choice).
    using SelectResult = std::conditional_t<Box::isEnumForm, std::optional<Choice>, int>;

    SelectionMessage(QWidget* parent, const QString& title, const QString& text, const QString& details,
                     const QVector<Button>& buttons, KLT::DialogButton::ButtonType buttonType, const QString& help)
        : Box(DialogHelper::parentOr(parent), SelectionMessageDetails::replaceMacro(title),
              SelectionMessageDetails::replaceMacro(text), SelectionMessageDetails::replaceMacro(details),
              replaceButtonMacros(buttons), buttonType, help)
    {
        this->setWindowModality(Qt::WindowModal);
        QObject::connect(this, &KLT::Dialog::helpClicked, this, &SelectionMessage::onHelpClicked);
        QObject::connect(this, &KLT::SelectionMessageBoxBase::linkActivated, this, &SelectionMessage::onLinkActivated);
    }

    // Without details text.
    SelectionMessage(QWidget* parent, const QString& title, const QString& text, const QVector<Button>& buttons,
                     KLT::DialogButton::ButtonType buttonType, const QString& help)
        : SelectionMessage(parent, title, text, QString(), buttons, buttonType, help)
    {
    }

    ~SelectionMessage() override = default;

    // The guarded run. Test run or terminal application: nothing is shown,
    // answers 1 and leaves no choice. Otherwise 1 after a click on a choice
    // button, 0 for any other end.
    int exec() override
    {
        using namespace KltServices::Interaction;
        QStringList titles;
        for (const Button& b : this->buttons)
            titles << b.title;
        if (!isScripted()) {
            AppContext& context = AppContext::instance();
            if (context.isTerminalApplication())
                qWarning("message box in terminal application");
            if (context.isTestMode() || context.isTerminalApplication()) {
                this->resetResult();
                return 1;
            }
        }
        int dialogResult = 0;
        const Answer answer =
            askSelectionAnswer(this->parentWidget(), this->titleText(), this->text(), titles, [this, &dialogResult] {
                dialogResult = guardedRun();
                return this->clickedPosition;
            });
        const int index = answer.accepted ? answer.index : -1;
        if (isScripted()) {
            // The script answered in place of a click, the check box included.
            if (answer.checkBox >= 0)
                this->setCheckBoxChecked(answer.checkBox == 1);
            this->resetResult();
            if (index >= 0 && index < this->buttons.size()) {
                this->result = Box::isPositionForm ? Choice(index) : this->buttons.at(index).choice();
                this->noChoice = false;
                this->clickedPosition = index;
                return QDialog::Accepted;
            }
            return QDialog::Rejected;
        }
        return dialogResult;
    }

    static SelectResult select(QWidget* parent, const QString& title, const QString& text, const QString& details,
                               const QVector<Button>& buttons, KLT::DialogButton::ButtonType buttonType,
                               const QString& help)
    {
        SelectionMessage message(parent, title, text, details, buttons, buttonType, help);
        message.exec();
        return message.answer();
    }

    // Without details text (the void form's select).
    static SelectResult select(QWidget* parent, const QString& title, const QString& text,
                               const QVector<Button>& buttons, KLT::DialogButton::ButtonType buttonType,
                               const QString& help)
    {
        return select(parent, title, text, QString(), buttons, buttonType, help);
    }

    SelectResult answer() const
    {
        if constexpr (Box::isEnumForm) {
            if (this->noChoice)
                return std::nullopt;
            return this->result;
        } else {
            return this->noChoice ? -1 : this->result;
        }
    }

    void onHelpClicked(const QString& help) { SelectionMessageDetails::openHelp(help); }
    void onLinkActivated(const QString& link) { SelectionMessageDetails::openLink(link); }

private:
    static QVector<Button> replaceButtonMacros(const QVector<Button>& buttons)
    {
        QVector<Button> out;
        out.reserve(buttons.size());
        Parser& parser = Parser::instance();
        for (Button b : buttons) {
            b.title = parser.replaceMacro(b.title, Parser::getActDialogConfig());
            b.description = parser.replaceMacro(b.description, Parser::getActDialogConfig());
            b.note = parser.replaceMacro(b.note, Parser::getActDialogConfig());
            out.append(b);
        }
        return out;
    }

public:
    // The modal run with its guards: darkening, no wait cursor, the progress
    // bar paused (and resumed when this run paused it). Answers QDialog::exec.
    int guardedRun()
    {
        DarkenWidgetRAII darken;
        NoWaitCursor cursor;
        const bool paused = KltProgressBar::pauseProgressBar();
        this->resetResult();
        const int r = QDialog::exec();
        if (paused)
            KltProgressBar::resumeProgressBar();
        return r;
    }
};

} // namespace KltServices
