// The 演奏 menu's 電話機の演奏を確かめる: the phone plays the code into the
// default input, and each difference heard is marked on its entry and
// chosen from the dialog's list.
#include "audio_input.h"
#include "code_document.h"
#include "main_window.h"
#include "main_window_play_state.h"
#include "playback.h"
#include "playing_check_dialog.h"

namespace tonarik {

void MainWindow::checkPhonePlaying() {
  if (!m_play->input) {
    m_play->systemInput = MakeSystemAudioInput();
    m_play->input = m_play->systemInput.get();
  }
  // The program's own playback would be heard with the phone's.
  if (m_play->playback) m_play->playback->stop();
  PlayingCheckDialog dialog(*m_play->input, m_files, m_document->reading(), m_document->codeText().toStdU16String(),
                            this);
  // The differences stay marked until the next edit; a click on one puts the
  // cursor on its entry, which the roll and the typing guide follow.
  connect(&dialog, &PlayingCheckDialog::compared, m_document,
          [this](const std::vector<int>& entries) { m_document->markDifferences(entries); });
  connect(&dialog, &PlayingCheckDialog::entryChosen, m_document,
          [this](int entry) { m_document->selectEntries(entry, entry); });
  dialog.openInput();
  dialog.exec();
}

}  // namespace tonarik
