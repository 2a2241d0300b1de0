#pragma once

#include "vesk/app/ProblemReport.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace vesk {

// "Report a Problem": what goes into the report, and a field for what happened.
class ProblemReportDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ProblemReportDialog(QWidget* parent = nullptr);

    // The description exactly as typed (not trimmed).
    QString description() const;
    QPlainTextEdit* descriptionField() const { return m_field; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPlainTextEdit* m_field = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The menu panel's and the settings window's "Report a Problem…": runs the dialog and, on
// "Create Report", starts the report and returns; the outcome is shown when it is ready.
void reportProblem(const ProblemReportSetup& setup, QWidget* parent = nullptr);

// The buttons of the "saved" alert.
enum class ReportSavedChoice { email, showInFolder, done };
QString toString(ReportSavedChoice choice);

// The result alerts.
void showReportSaved(const QString& zipPath, const ProblemReportSetup& setup);
void showReportFailure(const ProblemReportError& error);

// "Email…" opens a new message with the zip attached (the file is shown instead when no mail
// program can be reached); "Show in Folder" shows the zip in the file manager; "Done" does nothing.
void actOnSavedReport(ReportSavedChoice choice, const QString& zipPath, const ProblemReportSetup& setup);

} // namespace vesk
