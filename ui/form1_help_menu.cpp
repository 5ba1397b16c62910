// The help menu: the help contents and the About window.
#include "form1.h"
#include "shell_service.h"
#include "vri.h"

namespace tonarik {

// A bare name and no directory: the help file is looked for in the working
// directory of the moment, not beside the program. Nothing is checked.
void Form1::on_HlpInd_triggered() {
  m_shell.shellExecute(QStringLiteral("open"), QStringLiteral("help.chm"), QString(),
                       ShellService::SwShow);
}

// Built afresh for every showing, so it always opens as its layout draws it.
void Form1::on_Veri_triggered() {
  Vri about(m_shell);
  about.showModally();
}

}  // namespace tonarik
