/*
 * Asks the user what happened, starts the report and shows how it ended. reportProblem runs the
 * modal dialog, hands the typed text to buildProblemReport and returns while the archive is still
 * being made. The callback later opens one of two alerts, depending on which alternative the
 * result holds. After a success the clicked button becomes a ReportSavedChoice, which
 * actOnSavedReport carries out with the backends in the setup, so the setup has to outlive the
 * dialog.
 */
#include "vesk/app/ProblemReportDialog.h"

#include "vesk/core/DiagnosticsLog.h"
#include "vesk/core/FileLocations.h"
#include "vesk/platform/FileReveal.h"
#include "vesk/platform/Sharing.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Raising changes only the stacking order, while activating asks for keyboard focus, so both are
// needed. Callers show the window first, because activation has an effect only on a visible
// window.
void bringToFront(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

} // namespace

ProblemReportDialog::ProblemReportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Report a Problem"));
    setModal(true);

    auto* message = new QLabel(QStringLiteral("Report a Problem"), this);
    // font() gives read-only access, so a copy is changed and set back; size and family stay those
    // of the platform.
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);

    auto* info = new QLabel(
        QStringLiteral("vesk will save a file to your Desktop with its diagnostics log, your computer model and "
                       "system version, vesk’s settings and any vesk crash reports. It never includes message "
                       "text, names or clipboard contents. Nothing is sent until you send it.\n\n"
                       "What happened? (optional)"),
        this);
    info->setWordWrap(true);
    // A wrapped label has no natural width of its own. Fixing it at 320, the same as the text
    // field, settles the line breaks and so the height the layout has to reserve.
    info->setFixedWidth(320);

    m_field = new QPlainTextEdit(this);
    m_field->setFixedSize(320, 72);
    m_field->setPlaceholderText(QStringLiteral("e.g. the call card didn’t close after I hung up"));
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Hiding the bars doesn't stop scrolling: text longer than the 72 pixel field still follows
    // the cursor.
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the buttons instead of inserting a tab character, so the dialog can be
    // worked by keyboard alone.
    m_field->setTabChangesFocus(true);

    auto* buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(QStringLiteral("Create Report"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Return presses this button only when focus is outside the text field; inside it, Return
    // starts a new line.
    m_create->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(info);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    // Keeps the dialog at the layout's size hint, so the user can't resize it around its
    // fixed-width contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_field->setFocus();
}

QString ProblemReportDialog::description() const { return m_field->toPlainText(); }

void reportProblem(const ProblemReportSetup& setup, QWidget* parent)
{
    ProblemReportDialog dialog(parent);
    dialog.show();
    bringToFront(&dialog);
    // exec() blocks in a nested event loop until a button is pressed. Cancel, Escape and closing
    // the window all end as rejected, and nothing is built.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The callback runs after this function has returned, when the dialog and possibly the
    // caller's setup are gone. It therefore captures a copy of the setup and nothing from the
    // dialog.
    buildProblemReport(dialog.description(), setup, [setup](const ProblemReportResult& result) {
        if (const auto* zip = std::get_if<QString>(&result))
            showReportSaved(*zip, setup);
        else
            showReportFailure(std::get<ProblemReportError>(result));
    });
}

QString toString(ReportSavedChoice choice)
{
    switch (choice) {
    case ReportSavedChoice::email: return QStringLiteral("email");
    case ReportSavedChoice::showInFolder: return QStringLiteral("showInFolder");
    case ReportSavedChoice::done: return QStringLiteral("done");
    }
    // Reached only by a value outside the enum. The switch has no default, so the compiler can
    // warn when a new choice isn't handled.
    return {};
}

void showReportSaved(const QString& zipPath, const ProblemReportSetup& setup)
{
    // Without a Desktop folder the zip lands in the home folder; say where it really is.
    const bool onDesktop = QFileInfo(zipPath).absolutePath() != QDir(FileLocations::homeDir()).absolutePath();
    // No parent is given, as the window the report was started from may have closed by now.
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Report a Problem"));
    box.setText(onDesktop ? QStringLiteral("Report saved to your Desktop")
                          : QStringLiteral("Report saved to your home folder"));
    box.setInformativeText(QStringLiteral("“%1”. Send it to the person who gave you vesk.")
                               .arg(QFileInfo(zipPath).fileName()));
    QPushButton* email = box.addButton(QStringLiteral("Email…"), QMessageBox::ActionRole);
    QPushButton* show = box.addButton(QStringLiteral("Show in Folder"), QMessageBox::ActionRole);
    QPushButton* done = box.addButton(QStringLiteral("Done"), QMessageBox::AcceptRole);
    box.setDefaultButton(done);
    // None of the three buttons has a reject role, so Qt couldn't pick an escape button itself and
    // would ignore Escape and the close button. Naming Done makes both leave the alert without
    // further action.
    box.setEscapeButton(done);
    box.show();
    bringToFront(&box);
    box.exec();
    // Custom buttons are told apart by pointer, not by exec()'s return value. Whatever is neither
    // of the first two counts as done.
    const ReportSavedChoice choice = box.clickedButton() == email  ? ReportSavedChoice::email
                                     : box.clickedButton() == show ? ReportSavedChoice::showInFolder
                                                                   : ReportSavedChoice::done;
    actOnSavedReport(choice, zipPath, setup);
}

// Shows only the description; the error's domain and code don't reach the user.
void showReportFailure(const ProblemReportError& error)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Report a Problem"));
    box.setText(QStringLiteral("Couldn’t create the report"));
    box.setInformativeText(error.description);
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    bringToFront(&box);
    box.exec();
}

void actOnSavedReport(ReportSavedChoice choice, const QString& zipPath, const ProblemReportSetup& setup)
{
    switch (choice) {
    case ReportSavedChoice::email:
        // The order matters: the backend must exist, then report that it can compose, and only
        // then is a message attempted. A false from any of the three falls through to showing the
        // file, so the user still gets to the zip.
        if (setup.sharing && setup.sharing->canComposeEmail()
            && setup.sharing->composeEmail(QStringLiteral("vesk problem report (") + appVersionText()
                                               + QLatin1Char(')'),
                                           zipPath))
            return;
        [[fallthrough]];
    case ReportSavedChoice::showInFolder:
        // Without a file manager backend the choice ends quietly; the zip stays where it was
        // saved.
        if (setup.reveal)
            setup.reveal->reveal(zipPath);
        return;
    case ReportSavedChoice::done: return;
    }
}

} // namespace vesk
