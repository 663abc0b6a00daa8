/*
 * Builds one window's tools, giving each the tool set and the window; the gesture controller also
 * gets the pointer state it keeps. Members are built in declaration order, with the context object
 * first. The destructor resets the context explicitly before the tools are destroyed, so its
 * filters and connections are gone first.
 */
#include "editor/interaction/DesignerTools.h"

#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DropHandler.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/InsertTool.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"

namespace interaction {

DesignerTools::DesignerTools(DesignerWindow& window)
    : m_context(std::make_unique<QObject>()),
      m_selection(std::make_unique<SelectionTool>(*this, window)),
      m_arrange(std::make_unique<ArrangeCommands>(*this, window)),
      m_rulers(std::make_unique<RulerController>(*this, window)),
      m_gestures(std::make_unique<GestureController>(*this, window, m_pointer)),
      m_insert(std::make_unique<InsertTool>(*this, window)),
      m_inPlace(std::make_unique<InPlaceEditor>(*this, window)),
      m_keyboard(std::make_unique<KeyboardController>(*this, window)),
      m_drops(std::make_unique<DropHandler>(*this, window))
{
}

DesignerTools::~DesignerTools()
{
    m_context.reset();
}

} // namespace interaction
