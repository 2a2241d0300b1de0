/*
 * Wraps one content widget in a vertical scroll area and stacks sections above a trailing stretch,
 * which keeps a short form at the top.
 */
#include "vesk/settings/PaneForm.h"

#include "vesk/settings/FormSection.h"

#include <QVBoxLayout>

namespace vesk {

PaneForm::PaneForm(const QString& navigationTitle, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(navigationTitle);
    setAccessibleName(navigationTitle);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(28, 24, 28, 24);
    m_sections->setSpacing(20);
    m_sections->addStretch(1);
    setWidget(content);
}

FormSection* PaneForm::addSection()
{
    auto* section = new FormSection(widget());
    // The stretch is the last item: with one section already in, the count is 2 and the new one
    // goes to index 1.
    m_sections->insertWidget(m_sections->count() - 1, section);
    return section;
}

// Comes first only if called before the pane adds other sections.
void PaneForm::addHero(QWidget* hero) { addSection()->addRow(hero); }

} // namespace vesk
