// What the designer's band drops read of the object library: the folders
// and entries of the program's library document, with every attribute; and
// the session its page adds controls from.

#include "editor/sidepanel/SidePanel.h"

#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/sidepanel/ObjectLibraryPage.h"

#include <QTreeWidget>

void SidePanel::RegisterDragSources()
{
    // The library tree is registered by its page.
    interaction::RegisterSidePanelDragSource(m_lvwFieldList);
}

void SidePanel::SetSession(EditorSession* session)
{
    m_objectLibraryPage->SetSession(session);
}

const interaction::ObjectLibrary& SidePanel::ObjectLibrary() const
{
    // Read at each drop, so a drop sees what the page changed just before.
    const sidepanel::ObjectLibraryDocument& document = sidepanel::ObjectLibraryDocument::Instance();
    std::vector<interaction::LibraryFolder> folders;
    for (const pugi::xml_node& folder : document.Folders()) {
        interaction::LibraryFolder kept{QString::fromUtf8(folder.attribute("name").value()), {}};
        for (const pugi::xml_node& entry : sidepanel::ObjectLibraryDocument::EntriesOf(folder)) {
            interaction::LibraryEntry item{QString::fromUtf8(entry.attribute("name").value()), {}};
            for (const pugi::xml_attribute& a : entry.attributes())
                item.attributes.append({QString::fromUtf8(a.name()), QString::fromUtf8(a.value())});
            kept.entries.push_back(std::move(item));
        }
        folders.push_back(std::move(kept));
    }
    m_objectLibrary = interaction::ObjectLibrary::FromFolders(std::move(folders));
    return m_objectLibrary;
}
