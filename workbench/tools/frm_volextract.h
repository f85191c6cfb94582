#pragma once

#include "formats/volume.h"
#include "tools/member_rules.h"
#include "tools/tool_window.h"

#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;

namespace kestrava {

class ListBox;

// "VOL File Extractor": lists a volume's stored members (List1) and, apart,
// its compressed ones (List2); writes the marked stored members into the
// output folder with their sub-folders, Rorazor Erivuds turned into bitmaps on
// request; previews the current member in "Image Preview".
class frmvolextract : public ToolWindow {
    Q_OBJECT

public:
    static inline const QString PreviewOff = QStringLiteral("Image Preview: OFF");
    static inline const QString PreviewOn = QStringLiteral("Image Preview: ON");

    frmvolextract();

    ListBox* List1 = nullptr;
    ListBox* List2 = nullptr;
    QCheckBox* Check1 = nullptr; // "Mark All Files"
    QCheckBox* Check2 = nullptr; // "PBMP -> BMP"
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* Command1 = nullptr; // the preview's toggle
    QPushButton* Command2 = nullptr; // X2
    QPushButton* Command3 = nullptr; // X3
    QPushButton* Command4 = nullptr; // X4

    // The volume loaded last and its directory; ListedMembers holds the entry
    // of each row of List1, in row order. START and the preview read only
    // that volume: VolIdentity tells it from another file put at VolPath, or
    // from itself written since.
    QString VolPath;
    VolDirectory VolIndex;
    std::vector<VolDirectoryEntry> ListedMembers;
    std::optional<FileIdentity> VolIdentity;

    // They belong to the window class and outlive a closed window; Zoom starts
    // at 1 at every load.
    static inline QString infile;
    static inline QString OutFile;
    static inline std::int16_t Zoom = 1;

signals:
    // START is about to write the member `Name`: its bytes are read and its
    // folders made, its progress caption set.
    void Extracting(const QString& Name);

public slots:
    void Form_Load() override;
    void UpdateStartButton() override;
    void cmdconvert_Click() override;
    void File1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ShowVolumeMembers(const QString& path);
    void Check1_Click();
    void List1_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void List1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void List1_KeyUp(int KeyCode, Qt::KeyboardModifiers Shift);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void PreviewMember();

private:
    void PreviewClosed();
    void ZoomTo(int factor);
    void Unmark(int row);
    // Whether VolPath still leads to the volume listed, unwritten since;
    // when not, the user is told.
    bool StillTheListedVolume();
    QString OutputFolder() const;
};

} // namespace kestrava
