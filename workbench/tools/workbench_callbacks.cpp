#include "tools/workbench_callbacks.h"

#include "tools/frm_progress.h"
#include "module1.h"
#include "tools/palette_chooser.h"

#include <QMessageBox>
#include <QPushButton>

namespace kestrava {
namespace {

ProgressBar* OverallBar()
{
    return Module1::ProgressForm ? Module1::ProgressForm->ProgressBar1 : nullptr;
}

ProgressBar* RowBar()
{
    return Module1::ProgressForm ? Module1::ProgressForm->ProgressBar2 : nullptr;
}

void Reset(ProgressBar* bar)
{
    if (!bar)
        return;
    bar->SetMin(0);
    bar->SetValue(0);
}

void Report(ProgressBar* bar, std::int32_t done, std::int32_t total)
{
    if (!bar)
        return;
    bar->SetMax(static_cast<float>(total));
    bar->SetValue(static_cast<float>(done));
}

QMessageBox::StandardButton Ask(const std::string& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton escape)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kestrava"), QString::fromStdString(text), buttons);
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setTextFormat(Qt::PlainText); // file names are shown as they are, never as markup
    box.setEscapeButton(escape);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    const int answer = box.exec();
    return static_cast<QMessageBox::StandardButton>(answer);
}

} // namespace

void WorkbenchCallbacks::ResetRowProgress() { Reset(RowBar()); }

void WorkbenchCallbacks::ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal)
{
    Report(RowBar(), RowsDone, RowsTotal);
}

void WorkbenchCallbacks::ResetEntryProgress() { Reset(OverallBar()); }

void WorkbenchCallbacks::ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal)
{
    Report(OverallBar(), EntriesDone, EntriesTotal);
}

std::string WorkbenchCallbacks::ChooseWorldPalette()
{
    return kestrava::ChooseWorldPalette().toStdString();
}

void WorkbenchCallbacks::ShowMessage(const std::string& Text)
{
    Ask(Text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WorkbenchCallbacks::ConfirmReplace(const std::string& Prompt)
{
    return Ask(Prompt, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kestrava
