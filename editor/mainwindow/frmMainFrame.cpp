#include "editor/mainwindow/frmMainFrame.h"

#include <QFrame>

frmMainFrame::frmMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMainFrame"));
    m_fraProps = new QFrame(this);
    m_fraProps->setObjectName(QStringLiteral("fraProps"));
    LoadStartupControls();
    SetUpReportWindows();
    // The first main window is the one the property model talks to.
    if (!MainFrame())
        SetMainFrame(this);
}

frmMainFrame::~frmMainFrame()
{
    if (MainFrame() == this)
        SetMainFrame(nullptr);
}

QWidget* frmMainFrame::fraProps()
{
    return m_fraProps;
}
