#include "Player/PlayerWidget.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace Brenic {

PlayerWidget::PlayerWidget(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this))
{
    m_stack->setObjectName("playerStackedWidget");
    m_stack->addWidget(new QWidget(m_stack));
    m_stack->addWidget(new QWidget(m_stack));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    if (!parent)
        setWindowModality(Qt::ApplicationModal);
}

} // namespace Brenic
