#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace vesk {

class FormSection;

// A pane's scrolling grouped form: sections stacked with 28-point side and 24-point top and bottom
// margins.
class PaneForm final : public QScrollArea {
    Q_OBJECT
public:
    explicit PaneForm(const QString& navigationTitle, QWidget* parent = nullptr);
    // A new section at the end of the form.
    FormSection* addSection();
    // The first section, holding only the pane's header.
    void addHero(QWidget* hero);

private:
    QVBoxLayout* m_sections;
};

} // namespace vesk
