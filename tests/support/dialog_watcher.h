// Answers the dialogs and message boxes that a test brings up, and notes
// what each of them showed. One watcher serves the window, frame and pane
// tests alike.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace tarnel::testing {

// What a dialog said when it appeared.
struct SeenDialog {
    QString className = {};
    QString title = {};
    QString text = {};
    bool exposed = false; // really on the screen (mapped), not merely "visible"
    Qt::WindowModality modality = Qt::NonModal;
    // Every text it shows is drawn as plain text, never as markup.
    bool plainText = true;
    // For a message box:
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = {};
    int buttonCount = 0;
    QStringList buttonTexts = {};
};

// The text a dialog shows: a message box's text, an input dialog's
// label, or the labels of any other dialog joined by new lines.
inline QString dialogText(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        return box->text();
    if (auto *input = qobject_cast<QInputDialog *>(dialog))
        return input->labelText();
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(u'\n');
}

inline bool showsPlainText(QDialog *dialog)
{
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
            return false;
    }
    return true;
}

inline bool isExposed(QDialog *dialog)
{
    return dialog->windowHandle() != nullptr && dialog->windowHandle()->isExposed();
}

inline SeenDialog seenDialog(QDialog *dialog)
{
    SeenDialog seen{.className = QString::fromLatin1(dialog->metaObject()->className()),
        .title = dialog->windowTitle(),
        .text = dialogText(dialog),
        .exposed = isExposed(dialog),
        .modality = dialog->windowModality(),
        .plainText = showsPlainText(dialog)};
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.buttonCount = int(box->buttons().size());
        for (const QAbstractButton *button : box->buttons())
            seen.buttonTexts.append(button->text());
    }
    return seen;
}

// Looks for visible dialogs from a timer, so that it also runs inside the
// event loop of a dialog opened from within a call. Each one
// is recorded once it is on the screen (or after a second without getting
// there) and then handed to `answer`.
class DialogWatcher final : public QObject {
public:
    using Answer = std::function<void(QDialog *)>;

    explicit DialogWatcher(Answer answer = {})
        : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogWatcher::look);
        m_timer.start(20);
    }

    const QList<SeenDialog> &seen() const { return m_seen; }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible() || m_handled.contains(dialog))
                continue;
            int &looks = m_looks[dialog];
            if (!isExposed(dialog) && ++looks < 50)
                continue;
            m_handled.append(dialog);
            m_seen.append(seenDialog(dialog));
            if (m_answer) {
                // Answer from the dialog's own loop, not from inside this scan.
                QTimer::singleShot(0, dialog, [this, dialog] { m_answer(dialog); });
            }
        }
    }

    Answer m_answer;
    QTimer m_timer;
    QList<QPointer<QDialog>> m_handled;
    QHash<QDialog *, int> m_looks;
    QList<SeenDialog> m_seen;
};

// Answers for DialogWatcher.
inline void pressDefault(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog); box && box->defaultButton())
        box->defaultButton()->click();
    else
        dialog->accept();
}

inline void pressEscape(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog); box && box->escapeButton())
        box->escapeButton()->click();
    else
        dialog->reject();
}

inline void pressOk(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog); box && box->button(QMessageBox::Ok))
        box->button(QMessageBox::Ok)->click();
    else
        dialog->accept();
}

// Clicks the message box button with this text.
inline void pressButton(QDialog *dialog, const QString &text)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    dialog->reject();
}

} // namespace tarnel::testing
