#pragma once
// The toolbox's choice of what a press on the bands does: 0 the pointer,
// 1 to 12 a control kind to draw. The main window holds it and announces
// each change; the report windows follow it instead of asking at every
// press.

#include <QObject>

namespace interaction {

class ToolboxChoice : public QObject {
    Q_OBJECT
public:
    int Index() const { return m_index; }
    // Announces the new choice; the same one again is no change.
    void Choose(int index)
    {
        if (index == m_index)
            return;
        m_index = index;
        emit Chosen(index);
    }

signals:
    void Chosen(int index);

private:
    int m_index = 0;
};

} // namespace interaction
