#include "frm_about.h"

#include "forms/centring.h"
#include "forms/twips.h"
#include "forms/window_place.h"
#include "version.h"
#include "widgets/form_table.h"
#include "widgets/picture_box.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace kestrava {
namespace {

constexpr double WindowWidth = 9840;
constexpr double WindowHeight = 7230;
constexpr double Step = 12; // twips per step of the closing animation

const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor DarkRed(192, 0, 0);

Look LabelLook(const QColor& colour)
{
    return {.Font = "Arial", .Points = 8.25, .Bold = true, .Align = Qt::AlignLeft | Qt::AlignTop,
            .Colour = colour, .Wrap = true};
}

const char* const Description =
    "Kestrava is a package of programs to allow easier access to different Media content from the game Sundral."
    "  Any artwork or graphics used are used without the permission of the game's maker, who still holds all "
    "rights to them.";
const char* const Disclaimer = "Warning:  I will not be responsible for an damage that may result from the proper "
                               "or inproper use of this program.";
const char* const Authorship = "Copyright 2026 by the Kestrava developers";

const Control Design[] = {
    {"Picture1", Kind::Other, {0, 0, 9855, 7230}},
    {"lblVersion", Kind::Label, {4920, 4200, 4095, 225}, "", "Picture1", LabelLook(White)},
    {"Label1", Kind::Label, {4920, 4440, 4095, 225}, Authorship, "Picture1", LabelLook(White)},
    {"lblDescription", Kind::Label, {4905, 4800, 4095, 1170}, Description, "Picture1", LabelLook(White)},
    {"lblDisclaimer", Kind::Label, {4110, 6345, 3870, 825}, Disclaimer, "Picture1", LabelLook(Red)},
    {"cmdOK", Kind::Button, {8160, 6600, 1467, 345}, "OK", "Picture1"},
};

const PictureBox::Line Line1[] = {
    {4095, 6165, 9512, 6165, Red, 2},    // index 0
    {4080, 6150, 9512, 6150, DarkRed, 1}, // index 1
};

} // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Project1"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(TwipsToPixels(WindowWidth, WindowHeight));

    const Controls controls = BuildControls(this, Design, [](const Control&, QWidget* parent) {
        auto* picture = new PictureBox(parent);
        picture->SetPicture(ProgramPicture());
        for (const PictureBox::Line& line : Line1)
            picture->AddLine(line);
        return picture;
    });
    lblVersion = controls.get<QLabel>("lblVersion");
    Label1 = controls.get<QLabel>("Label1");
    lblDescription = controls.get<QLabel>("lblDescription");
    lblDisclaimer = controls.get<QLabel>("lblDisclaimer");
    cmdOK = controls.get<QPushButton>("cmdOK");
    cmdOK->setDefault(true); // Enter, wherever the focus is; Esc goes through reject()
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    Form_Load();
}

void frmAbout::Form_Load()
{
    // The load centres the window on the screen; having moved it, the toolkit
    // keeps that place rather than centring it on the owner.
    CentreOnScreen(this);
    lblVersion->setText(VersionText());
}

// Esc and a close from the window system take the same road as "OK".
void frmAbout::reject()
{
    cmdOK_Click();
}

void frmAbout::cmdOK_Click()
{
    // Pending events run at every step, so "OK" can be pressed again while the
    // window shrinks; that press changes nothing.
    if (closing_)
        return;
    closing_ = true;

    const QPointer<frmAbout> self(this);
    const double steps = HeightTwips(this) / Step;
    for (int counter = 1; counter <= steps; ++counter) {
        QCoreApplication::processEvents();
        if (!self)
            return;
        ++steps_;
        const double height = std::max(0.0, HeightTwips(this) - Step);
        const double top = CentredPosition(ScreenHeightTwips(), height);
        const double width = std::max(0.0, WidthTwips(this) - Step);
        const double left = CentredPosition(ScreenWidthTwips(), width);
        setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
        if (WidthTwips(this) <= 11)
            break;
        // Sizes are whole pixels here, so the height can reach nothing before
        // the counted steps are done.
        if (height <= 0 || this->height() <= 0)
            break;
    }
    Unload();
}

void frmAbout::Unload()
{
    ++unloads_;
    done(QDialog::Accepted);
}

} // namespace kestrava
