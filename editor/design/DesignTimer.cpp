/*
 * Each QTimer timeout runs Fire, the path tests call directly.
 */
#include "editor/design/DesignTimer.h"

QtDesignTimer::QtDesignTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
}
