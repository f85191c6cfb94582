#include "tools/frm_bmp2pbmp.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "formats/conversions.h"
#include "tools/workbench_callbacks.h"
#include "widgets/list_box.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kestrava {
namespace {

const char* const TabOrder[] = {"Drive1", "Dir1", "File1", "Drive2", "Dir2", "Slider1", "List1", "cmdconvert"};

const ToolWindowDesign Window = {
    .Name = "frmbmp2pbmp",
    .Caption = "ZozuDivu+",
    .ClientWidth = 9990,
    .ClientHeight = 6900,
    .Picture = ToolPicture::Files,
    .Pattern = "*.BMP",
    .ExtendedSelection = true,
    .TabOrder = TabOrder,
};

constexpr Options OptionSlider = {.Min = 1, .Max = 5, .Step = 1, .Vertical = true};
constexpr Look WrappedLabel = {.Wrap = true};

const Control Design[] = {
    {"Frame7", Kind::Frame, {120, 0, 3135, 735}},
    {"Label1", Kind::Label, {120, 240, 2895, 375}, "Files to Convert", "Frame7", HeadingLook},
    {"Frame3", Kind::Frame, {120, 720, 3135, 735}},
    {"Drive1", Kind::DriveList, {240, 960, 2895, 315}},
    {"Frame2", Kind::Frame, {120, 1560, 3135, 5175}},
    {"Dir1", Kind::FolderList, {240, 1800, 2895, 1440}},
    {"File1", Kind::FileList, {240, 3360, 2895, 3015}},
    {"Frame10", Kind::Frame, {3360, 0, 3255, 735}},
    {"Label3", Kind::Label, {120, 240, 3015, 375}, "Conversion Options", "Frame10", HeadingLook},
    {"Frame11", Kind::Frame, {3360, 720, 3255, 2400}, "Palette"},
    {"List1", Kind::ListBox, {105, 210, 3015, 2010}, "", "Frame11"},
    {"Frame1", Kind::Frame, {3360, 3120, 3255, 2640}, "Advanced Options"},
    {"Slider1", Kind::Slider, {120, 240, 375, 1935}, "", "Frame1", {}, OptionSlider},
    // Label5 is an array of five, the index last.
    {"Label5", Kind::Label, {600, 360, 2175, 255}, "None", "Frame1", {}, {}, 4},
    {"Label5", Kind::Label, {600, 720, 2175, 255}, "Additive Palette", "Frame1", {}, {}, 0},
    {"Label5", Kind::Label, {600, 1080, 2175, 255}, "Subtractive Palette", "Frame1", {}, {}, 1},
    {"Label5", Kind::Label, {600, 1440, 2175, 255}, "Tranlucent Image", "Frame1", {}, {}, 2},
    {"Label5", Kind::Label, {600, 1800, 2175, 375}, "Transparent Background Black (RGB 0,0,0)", "Frame1",
     WrappedLabel, {}, 3},
    {"Frame9", Kind::Frame, {3360, 5775, 3255, 975}},
    {"cmdconvert", Kind::Button, {210, 315, 2895, 510}, "START", "Frame9", StartButtonLook},
    {"Frame4", Kind::Frame, {6720, 0, 3135, 735}},
    {"Label4", Kind::Label, {120, 240, 2895, 375}, "Output Folder", "Frame4", HeadingLook},
    {"Frame5", Kind::Frame, {6720, 720, 3135, 735}},
    {"Drive2", Kind::DriveList, {6840, 960, 2895, 315}},
    {"Frame6", Kind::Frame, {6720, 1560, 3135, 5160}},
    {"Dir2", Kind::FolderList, {6840, 1800, 2895, 4815}},
};

// The palette rows by position, which is the palette choice handed to the
// conversion: the number, its separator (nine blanks in the first row, a tab
// in the others) and the name.
const char* const PaletteRows[] = {
    " 500         Desert",
    " 503\tHuman1",
    " 504\tIce",
    " 506\tLush",
    " 509\tSavana",
    " 510\tTitan",
    " 518\tMud",
    " 519\tMars",
    " 520\tAlien",
    "1071\txxxxWORLD",
    "1135\tEntities",
    "1136\tSkins",
    "1137\tUNKNOWN",
    "1467\tCommander",
    "1974\tSubtractive",
    "1975\tAdditive",
    "1976\tTranslBW",
    "1977\tTranslRG",
    "4294\tShell",
    "5150\tInterface",
};

// Draws a row of "number, blanks or a tab, name" as two columns: the numbers
// right-aligned, the names at one tab stop, whatever separates them in the
// text. The row's text itself stays as it is.
class NumberColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QString text = row.text.trimmed();
        row.text.clear();
        const QWidget* list = row.widget;
        const QStyle* style = list ? list->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, list);

        const auto blank = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
        const qsizetype gap = blank == text.end() ? -1 : blank - text.begin();
        const QString number = gap < 0 ? QString() : text.left(gap);
        const QString name = gap < 0 ? text : text.mid(gap).trimmed();
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &row, list);
        const int numberWidth = row.fontMetrics.horizontalAdvance(QStringLiteral("0000"));
        const int tabStop = numberWidth + 2 * row.fontMetrics.averageCharWidth();

        const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (row.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(row.font);
        painter->setPen(row.palette.color(group, (row.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        painter->drawText(QRect(area.left(), area.top(), numberWidth, area.height()), Qt::AlignRight | Qt::AlignVCenter,
                          number);
        const QRect nameArea = area.adjusted(tabStop, 0, 0, 0);
        painter->drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
                          row.fontMetrics.elidedText(name, Qt::ElideRight, nameArea.width()));
        painter->restore();
    }
};

// The slider's stops lie 360 twips apart, each facing its label, as the
// design drew them. A thumb shorter than the design's would spread the stops
// wider than the labels, so the slider is made as long as its thumb and the
// steps between the stops, its first stop facing the first line of `top`.
void FaceTheLabels(QSlider& slider, const QLabel& top, const QLabel& next)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.minimum();
    option.sliderValue = slider.minimum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.invertedAppearance();
    const int thumb =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).height();
    const int step = next.y() - top.y();
    const int firstStop = top.y() + top.fontMetrics().height() / 2;
    QRect place = slider.geometry();
    place.setTop(firstStop - thumb / 2);
    place.setHeight(thumb + step * (slider.maximum() - slider.minimum()));
    slider.setGeometry(place);
}

} // namespace

frmbmp2pbmp::frmbmp2pbmp() : ToolWindow(Window)
{
    const Controls controls = BuildForm(Design);
    List1 = controls.get<ListBox>("List1");
    Slider1 = controls.get<QSlider>("Slider1");
    for (int index = 0; index < 5; ++index)
        Label5.append(controls.get<QLabel>("Label5", index));

    List1->setItemDelegate(new NumberColumnDelegate(List1));
    for (const char* row : PaletteRows)
        List1->AddItem(QString::fromUtf8(row));
    FaceTheLabels(*Slider1, *Label5[4], *Label5[0]);
    // The longest option takes two lines; where the font's lines are taller
    // than the design's, the label grows downwards into the frame's free room
    // rather than cut its second line off.
    QLabel& longest = *Label5[3];
    longest.resize(longest.width(), std::max(longest.height(), longest.heightForWidth(longest.width())));
}

void frmbmp2pbmp::cmdconvert_Click()
{
    ConvertSelectedFiles();
}

void frmbmp2pbmp::ConvertSelectedFiles()
{
    // Without a selected row the choice of an earlier run stands, and the
    // slider is not read.
    for (int position = 0; position < List1->ListCount(); ++position) {
        if (List1->Selected(position)) {
            paluse = QString::number(position);
            newpica = QString::number(Slider1->value());
        }
    }
    WorkbenchCallbacks callbacks;
    RunProgressBatch(Module1::ProgressForm, *File1, [this, &callbacks](int, const QString& name) {
        infile = JoinPath(Dir1->Path(), name);
        OutFile = JoinPath(Dir2->Path(), name);
        static_cast<void>(ConvertBmpToPbmp(RoutinePath(infile), RoutinePath(OutFile), paluse.toStdString(),
                                           newpica.toStdString(), callbacks));
        return Flow::Next;
    });
}

} // namespace kestrava
