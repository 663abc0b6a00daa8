#pragma once
// One property of the current selection as the property grid shows it: its
// catalogue definition, its current value, its place in a value list and its
// limits. Records are made by the set builder (TablProperties) and live as
// long as somebody holds them.
//
// Values follow the Variant conventions of common/vb/Variant.h.

#include <QString>
#include <QVariant>

#include <vector>

class TablProperties;
class TablProperty;
struct ValueListItem;

// The type words of the catalogue ("TEXT", "REAL", "INTEGER", "CODE",
// "COMBO", "LIST", "FONTNAME", "FONT", "COLOR", "IMAGE", "OBJECT", "FILE",
// "CONNECTION", "CONNTYPE", "LINK", "TREEVIEW", "REFERENCES", "PAPERBIN",
// "SECTIONLIST"), kept upper-case in the record.
using PropertyType = QString;

// "" (shown as text), "EXPRESSIONS", "RTFTEXT", "JAVASCRIPT" (text kinds, any
// case), a text holding "cm" (twips shown in centimetres; the text is also
// the display mask) or any other display mask (value written as a number).
using PropertyFormat = QString;

// operator|compare value|dependent names joined by ";", "" for none.
using PropertyCriteria = QString;

// What a property is, for the code that shows, edits, checks and writes
// it: its catalogue type word, made finer where the record's value list
// makes the property a kind of its own. Told once, when the record takes
// its type, so that no reader tells a property apart by its name or type
// word as text.
enum class PropertyKind : quint8 {
    None,           // no type word, or one the editor does not know
    Text,           // TEXT
    Code,           // CODE: a text shown as dots
    Real,           // REAL
    Integer,        // INTEGER
    Colour,         // COLOR
    Font,           // FONT: a font value "FONT;name;size;bold;italic"
    FontName,       // FONTNAME
    FontSize,       // COMBO on the list "fontsize": whole points
    Boolean,        // LIST on the list "boolean"
    List,           // LIST: one of a value list's entries
    Combo,          // COMBO: a value list's entry or a typed value
    Picture,        // IMAGE
    Object,         // OBJECT
    File,           // FILE
    Connection,     // CONNECTION
    ConnectionType, // CONNTYPE: an interface type, shown by its registry name
    Link,           // LINK
    TreeView,       // TREEVIEW: an expression, rich text or script
    References,     // REFERENCES
    PaperBin,       // PAPERBIN
    SectionList,    // SECTIONLIST
};

// The kind of a catalogue type word (upper case) on a value list (the
// record's ListName; "" for none). The one table of the kinds.
PropertyKind PropertyKindOf(const PropertyType& word, const QString& listName = QString());

// What a record's Format makes of its value, told from the format text in
// one place.
enum class ValueFormat : quint8 {
    Plain,       // "": shown as text
    Expressions, // an expression (the expression editor)
    RichText,    // RTFTEXT
    JavaScript,  // JAVASCRIPT
    Number,      // any other text: a display mask, the value a number
};
ValueFormat ValueFormatOf(const PropertyFormat& format);

// What a record asks of the set that holds it: the records its dependency
// rule acts on, and the report window's choice of the GROUPBY list. The set
// implements it, so a record knows no more of its set than this.
class PropertyRecordOwner {
public:
    virtual ~PropertyRecordOwner() = default;
    // The record of that name (any case), or none.
    virtual TablProperty* Item(const QString& name) const = 0;
    // Has the active report window, when there is one, set the GROUPBY
    // record's ListName by the type of the grouped field.
    virtual void ChooseGroupByList(TablProperty& record) = 0;
};

class TablProperty {
public:
    TablProperty() = default;
    TablProperty(const TablProperty&) = delete;
    TablProperty& operator=(const TablProperty&) = delete;

    // Fields the set builder, the value routes and the grid fill in.
    bool ReadOnly = false;
    bool IsList = false;
    QString Name;      // upper case; the key in the set
    QString Caption;
    PropertyFormat Format;
    QString FileDesc;
    QString FileFilter;
    PropertyCriteria Criteria;
    QString Group;
    QString GroupDesc;
    QString ListName;
    qint16 IntValue = 0; // -1 when selected controls disagree on the value
    qint32 HelpID = 0;
    QVariant Default;
    QVariant MinValue;
    QVariant MaxValue;
    QVariant OldValue;
    // Read-only whatever any rule says: the catalogue marks the property
    // "RO", or the object it describes does not have it. Rules only add
    // read-only on top of this.
    bool FixedReadOnly = false;

    // The stored value.
    const QVariant& Value() const { return m_value; }
    QVariant AbsValue() const { return m_value; }
    // Store a value and run the dependency rule (NewValue is the same).
    void SetValue(const QVariant& value);
    void SetNewValue(const QVariant& value) { SetValue(value); }

    // Position of the value in the record's list, -1 when the record is no
    // list or the list lacks the value; refreshes ListCount.
    qint16 ListItem();
    // Stores the list's value text at position n (no numeric conversion),
    // then runs the rule. A position outside the list throws vb::Error 9.
    void SetListItem(qint16 n);
    // The list text of the value (its first ";" column), or the value as text.
    QString ListText();
    // Upper bound of the list found by the last ListItem read.
    qint16 ListCount() const { return m_listBound; }

    // True when the value may be stored: within MinValue..MaxValue, both
    // allowed; blank limits pass everything. Converts the limits to the
    // value kind on first use. Throws vb::Error when a value can't convert.
    bool CheckLimits(const QVariant& newValue);

    // Display text of the stored value.
    QString FormattedValue();

    // The type word; with the record's list name, which makes some words a
    // finer kind (PropertyKindOf).
    void SetPType(const PropertyType& word, const QString& listName = QString());
    const PropertyType& PType() const { return m_ptype; }
    PropertyKind Kind() const { return m_kind; }
    // Whether the value is chosen from a list by its kind (a COMBO, LIST,
    // PAPERBIN or SECTIONLIST word).
    bool HasValueList() const;
    ValueFormat FormatKind() const { return ValueFormatOf(Format); }
    // 3 (FONT, COLOR, INTEGER), 5 (REAL), 8 (anything else); 0 before SetPType.
    int PVarType() const { return m_pvarType; }

    // Whether the value is a text kind (format "", EXPRESSIONS, RTFTEXT, JAVASCRIPT).
    bool HasTextFormat() const;
    // Whether the value is held in centimetres and stored in twips.
    bool IsCentimetres() const { return Format.contains(QLatin1String("cm")); }

    // The set the record belongs to; its rule acts on the records there.
    TablProperties* Owner() const;

    // Runs the dependency rule on the owner's records.
    void ApplyCriteria();

private:
    friend class TablProperties;
    // Reads the list, with the report window's choice for GROUPBY first.
    bool ReadList(std::vector<ValueListItem>& items);
    // Position of the value in the list read, -1 when none holds it;
    // refreshes ListCount.
    qint16 FindInList(const std::vector<ValueListItem>& items);

    QVariant m_value;
    PropertyType m_ptype;
    PropertyKind m_kind = PropertyKind::None;
    int m_pvarType = 0;
    qint16 m_listBound = 0;
    PropertyRecordOwner* m_owner = nullptr;
};
