#include "frm_splash.h"

#include "forms/twips.h"
#include "forms/window_place.h"
#include "frm_main.h"
#include "module1.h"
#include "version.h"
#include "widgets/form_table.h"
#include "widgets/picture_box.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace kestrava {
namespace {

constexpr double WindowWidth = 9840;
constexpr double WindowHeight = 7230;

const Control Design[] = {
    {"Picture1", Kind::Other, {0, 0, 9855, 7230}},
    {"Command1", Kind::Button, {3840, 6720, 2055, 375}, "Continue", "Picture1"},
    {"lblVersion", Kind::Label, {6360, 6840, 3255, 255}, "", "Picture1",
     {.Font = "Arial", .Points = 8.25, .Bold = true, .Align = Qt::AlignRight | Qt::AlignTop}},
};

} // namespace

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(TwipsToPixels(WindowWidth, WindowHeight));

    const Controls controls = BuildControls(this, Design, [](const Control&, QWidget* parent) {
        auto* picture = new PictureBox(parent);
        picture->SetPicture(ProgramPicture());
        return picture;
    });
    Command1 = controls.get<QPushButton>("Command1");
    lblVersion = controls.get<QLabel>("lblVersion");
    // On a plain window Enter presses a button only when asked to; here it
    // presses "Continue" while the button has the focus, and Esc does nothing.
    Command1->setAutoDefault(true);
    QPalette palette = lblVersion->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Base));
    lblVersion->setPalette(palette);
    connect(Command1, &QPushButton::clicked, this, &frmSplash::Command1_Click);

    Form_Load();
}

void frmSplash::Form_Load()
{
    CentreOnScreen(this);
    lblVersion->setText(VersionText());
}

void frmSplash::Command1_Click()
{
    if (continued_)
        return;
    continued_ = true;
    Module1::MainForm->Load();
    Module1::MainForm->show();
    close();
}

// Only "Continue" leads on; a splash closed any other way ends the run.
void frmSplash::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!continued_)
        emit ClosedWithoutContinue();
}

} // namespace kestrava
