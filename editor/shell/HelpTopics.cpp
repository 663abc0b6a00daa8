#include "editor/shell/HelpTopics.h"

#include <algorithm>

namespace shell {

QList<qint32> HelpTopicIds()
{
    QList<qint32> ids = {
        // report, bands, design surface
        681, 711, 712, 713, 714, 715, 716, 794, 7046, 7047, 822,
        // controls by type
        823, 824, 825, 826, 827, 828, 829, 830, 831, 832, 833,
        // the three main toolbars and the toolbox
        30309, 30310, 30311, 821,
        // file, view and editing buttons ("EXPORT" carries 1)
        1, 682, 684, 685, 702, 703, 704, 705, 730, 731, 732, 733, 755, 759,
        // formatting buttons
        765, 766, 767, 768, 769, 770, 771, 772, 773,
        // alignment and size buttons
        689, 690, 691, 692, 695, 707, 709, 710,
        // grouping levels on the groups page
        802, 809, 811, 812,
    };
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace shell
