#include "form1.h"

#include "ui_form1.h"

namespace tonarik {

Form1::Form1(ShellService& shell, SaveFileService& files, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()), m_shell(shell), m_files(files),
      m_saveFileName(QStringLiteral("tonarik.txt")) {
  ui->setupUi(this);
  Form1_Load();
}

Form1::~Form1() = default;

void Form1::Form1_Load() { LastPitch = NoLastPitch; }

NoteChoice Form1::currentNoteChoice() const { return initialNoteChoice(); }

void Form1::AddNote() {}
void Form1::on_List1_itemSelectionChanged() {}
void Form1::on_Command1_clicked() { AddNote(); }
void Form1::on_Text1_textChanged() {}

}  // namespace tonarik
