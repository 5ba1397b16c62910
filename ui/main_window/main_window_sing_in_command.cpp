// The 演奏 menu's 歌って入力: a melody sung, hummed or whistled into the
// default input, found as notes and appended as code like an import.
#include <QMessageBox>

#include "audio_input.h"
#include "main_window.h"
#include "main_window_play_state.h"
#include "melody_import.h"
#include "playback.h"
#include "sing_in_dialog.h"

namespace tonarik {
namespace {

const QString SingInTitle = QStringLiteral("歌って入力");
const QString NoInputMessage = QStringLiteral("録音する装置が見つかりません。\n%1");

}  // namespace

void MainWindow::singIn() {
  if (!m_play->input) {
    m_play->systemInput = MakeSystemAudioInput();
    m_play->input = m_play->systemInput.get();
  }
  if (!m_play->output) {
    m_play->systemOutput = MakeSystemAudioOutput();
    m_play->output = m_play->systemOutput.get();
  }
  // The count-in sounds through the output the melody plays on.
  if (m_play->playback) m_play->playback->stop();
  SingInDialog dialog(*m_play->input, *m_play->output, playbackTempoBpm(), this);
  if (auto failure = dialog.openInput()) {
    QMessageBox::warning(this, SingInTitle, NoInputMessage.arg(*failure));
    return;
  }
  if (dialog.exec() != QDialog::Accepted || !dialog.melody()) return;
  appendImportedMelody(*dialog.melody(), SingInTitle);
}

void MainWindow::useAudioInput(AudioInput& input) { m_play->input = &input; }

}  // namespace tonarik
