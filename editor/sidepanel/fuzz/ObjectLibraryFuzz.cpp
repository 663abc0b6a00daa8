// Reads arbitrary bytes as the object library file and fills the library
// page's tree from it. Every node the tree shows is found by its names in
// the tree and in the document; a saved library loads again into the same
// tree.

#include "common/controls/zcToolbar.h"
#include "common/testsupport/FuzzSupport.h"
#include "editor/sidepanel/ObjectLibraryDocument.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/tests/ObjectLibraryTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <cstddef>
#include <cstdint>

namespace {

using sidepanel::ObjectLibraryDocument;
using sidepanel::ObjectLibraryPage;

using librarytest::treeKeys;

// Owns what the page fills. Members are built in declaration order: the tree and toolbar exist
// before the page is given their addresses, and the document is built from the path before the
// page loads it. complete is set last and keeps what LoadObjectLibrary returned, so a second load
// can be compared with it.
struct Library {
    QTreeWidget tree;
    zcToolbar toolbar;
    ObjectLibraryDocument document;
    ObjectLibraryPage page;
    bool complete;

    explicit Library(const QString& path)
        : document(path)
        , page(&tree, &toolbar, document)
        , complete(page.LoadObjectLibrary())
    {
    }
};

} // namespace

TABULON_FUZZ_INITIALIZE(Widgets)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every file lives in the fuzz work folder. The backup and an earlier copy are removed first,
    // so one input never sees files left by the input before it.
    const QDir work(fuzzsupport::workFolder());
    const QString path = work.filePath(QStringLiteral("ObjList.XML"));
    const QString copy = work.filePath(QStringLiteral("Saved.XML"));
    QFile::remove(path + QStringLiteral(".bak"));
    QFile::remove(copy);
    // If the input cannot be written, the run fails, because otherwise the load would read
    // whatever an earlier run left there.
    if (!fuzzsupport::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        fuzzsupport::fail(QStringLiteral("cannot write ") + path);

    Library library(path);
    // Each top-level node is a folder and each of its children is an entry. Both must come back
    // from the page's lookup by the names kept in their item data, and must exist in the document,
    // so a name that the lookup treats differently from the tree shows up here.
    for (int i = 0; i < library.tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* folder = library.tree.topLevelItem(i);
        const QString name = folder->data(0, sidepanel::LibraryFolderRole).toString();
        if (library.page.FindFolderNode(name) != folder || !library.document.Folder(name))
            fuzzsupport::fail(QStringLiteral("the folder %1 is not found by its name").arg(fuzzsupport::visible(name)));
        for (int j = 0; j < folder->childCount(); ++j) {
            QTreeWidgetItem* entry = folder->child(j);
            const QString entryName = entry->data(0, sidepanel::LibraryEntryRole).toString();
            if (library.page.FindEntryNode(name, entryName) != entry || !library.document.Entry(name, entryName))
                fuzzsupport::fail(QStringLiteral("the entry %1\\%2 is not found by its names")
                                      .arg(fuzzsupport::visible(name), fuzzsupport::visible(entryName)));
        }
    }

    // What a save writes loads again into the same tree.
    if (!library.document.Document().document_element())
        return 0;
    // The save and reload work on a copy, so the input file stays as it was. If the copy does not
    // load, the round trip is not checked.
    QFile::copy(path, copy);
    ObjectLibraryDocument saved(copy);
    if (!saved.Load())
        return 0;
    QString error;
    // A document that has just loaded must save; a failure here stops the run with the reason the
    // save gave.
    if (!saved.Save(&error))
        fuzzsupport::fail(QStringLiteral("a loaded library cannot be saved: ") + error);
    Library again(copy);
    // The reload must give the same node keys in the same order, and must stop or complete just as
    // the first load did.
    if (treeKeys(again.tree) != treeKeys(library.tree) || again.complete != library.complete)
        fuzzsupport::fail(QStringLiteral("the saved library loads differently:\n%1\n--\n%2")
                              .arg(fuzzsupport::visible(treeKeys(library.tree).join(QLatin1Char('|'))),
                                   fuzzsupport::visible(treeKeys(again.tree).join(QLatin1Char('|')))));
    return 0;
}
