// 入力ガイド: the window that leads through typing the code, entry by entry.
#include "typing_guide.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "keypad_accessible.h"
#include "keypad_widget.h"
#include "note_tables.h"
#include "press_sheet.h"
#include "qt_text.h"
#include "text_format.h"
#include "typing_guide_steps.h"

namespace tonarik {
namespace {

const QString WindowTitle = QStringLiteral("入力ガイド");
const QString SoundCheck = QStringLiteral("音を鳴らす");
const QString PreviousButton = QStringLiteral("◀ 前へ");
const QString NextButton = QStringLiteral("次へ ▶");
const QString NumberText = QStringLiteral("%1 / %2");
const QString PressCountText = QStringLiteral("押した回数 %1 / %2");
const QString OrderText = QStringLiteral("押す順: %1");
const QString ProblemLead = QStringLiteral("読み飛ばすところ ");
const QString NoEntries = QStringLiteral("コードに音符がありません");
const QString StepHint = QStringLiteral("スペースキーで次の音符へ、BackSpace で前へ");
const QColor ProblemColour(0xC0, 0x00, 0x00);
constexpr double NameScale = 1.8;

}  // namespace

namespace {

std::vector<CodeNote> NotesOf(const std::vector<CodeEntry>& entries, std::size_t from, std::size_t to) {
  std::vector<CodeNote> notes;
  notes.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) notes.push_back(entries[i].note);
  return notes;
}

std::vector<std::uint8_t> RestsOf(const std::vector<CodeEntry>& entries, std::size_t from, std::size_t to) {
  std::vector<std::uint8_t> rests;
  rests.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) rests.push_back(entries[i].note.pitchIndex == PitchRest);
  return rests;
}

std::int32_t PitchBefore(const std::vector<CodeEntry>& entries, std::size_t index) {
  return index == 0 ? NoLastPitch : entries[index - 1].note.pitchIndex;
}

}  // namespace

TypingGuide::TypingGuide(const CodeDocument& document, QWidget* parent)
    : QWidget(parent, Qt::Window), m_document(document) {
  setWindowTitle(WindowTitle);
  setObjectName(QStringLiteral("TypingGuide"));
  InstallKeypadAccessibility();
  setFocusPolicy(Qt::StrongFocus);

  m_name = new QLabel(this);
  m_name->setObjectName(QStringLiteral("entryName"));
  QFont nameFont = m_name->font();
  nameFont.setPointSizeF(nameFont.pointSizeF() * NameScale);
  nameFont.setBold(true);
  m_name->setFont(nameFont);
  m_name->setAlignment(Qt::AlignCenter);

  m_number = new QLabel(this);
  m_number->setObjectName(QStringLiteral("entryNumber"));
  m_pressCount = new QLabel(this);
  m_pressCount->setObjectName(QStringLiteral("pressCount"));
  m_pressCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_keypad = new KeypadWidget(this);
  m_keypad->setObjectName(QStringLiteral("keypad"));
  m_order = new QLabel(this);
  m_order->setObjectName(QStringLiteral("pressOrder"));
  m_order->setAlignment(Qt::AlignCenter);
  m_problem = new QLabel(this);
  m_problem->setObjectName(QStringLiteral("problem"));
  m_problem->setWordWrap(true);
  QPalette problemPalette = m_problem->palette();
  problemPalette.setColor(QPalette::WindowText, ProblemColour);
  m_problem->setPalette(problemPalette);
  auto* hint = new QLabel(StepHint, this);
  hint->setAlignment(Qt::AlignCenter);

  // Nothing but the window takes the focus, so Space always steps.
  m_sound = new QCheckBox(SoundCheck, this);
  m_sound->setObjectName(QStringLiteral("soundCheck"));
  m_sound->setChecked(true);
  m_sound->setFocusPolicy(Qt::NoFocus);
  m_previousButton = new QPushButton(PreviousButton, this);
  m_previousButton->setObjectName(QStringLiteral("previousButton"));
  m_previousButton->setFocusPolicy(Qt::NoFocus);
  m_nextButton = new QPushButton(NextButton, this);
  m_nextButton->setObjectName(QStringLiteral("nextButton"));
  m_nextButton->setFocusPolicy(Qt::NoFocus);
  connect(m_previousButton, &QPushButton::clicked, this, &TypingGuide::previous);
  connect(m_nextButton, &QPushButton::clicked, this, &TypingGuide::next);

  auto* counts = new QHBoxLayout;
  counts->addWidget(m_number);
  counts->addStretch();
  counts->addWidget(m_pressCount);
  auto* controls = new QHBoxLayout;
  controls->addWidget(m_sound);
  controls->addStretch();
  controls->addWidget(m_previousButton);
  controls->addWidget(m_nextButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_name);
  layout->addLayout(counts);
  layout->addWidget(m_keypad, 1);
  layout->addWidget(m_order);
  layout->addWidget(m_problem);
  layout->addLayout(controls);
  layout->addWidget(hint);

  const auto& entries = m_document.reading().entries;
  m_pressCounts = EntryPressCounts(NotesOf(entries, 0, entries.size()), NoLastPitch);
  m_totalPresses = std::accumulate(m_pressCounts.begin(), m_pressCounts.end(), std::int64_t{0});
  m_isRest = RestsOf(entries, 0, entries.size());
  m_rests = std::count(m_isRest.begin(), m_isRest.end(), 1);
  m_current = entries.empty() ? -1 : 0;
  connect(&m_document, &CodeDocument::changed, this, &TypingGuide::documentChanged);
  showCurrent();
}

int TypingGuide::entryCount() const { return static_cast<int>(m_document.reading().entries.size()); }

QString TypingGuide::countsText() const { return QtText(EntryCountText({entryCount() - m_rests, m_rests})); }

void TypingGuide::documentChanged(const CodeChange& change) {
  // The entries the change replaced are counted again, and the one after
  // them, whose → follows the pitch before it; the sums from there on are
  // summed again when an entry there is shown.
  const auto& entries = m_document.reading().entries;
  const auto first = static_cast<std::size_t>(change.firstEntry);
  const auto before = static_cast<std::size_t>(change.entriesBefore);
  const auto after = static_cast<std::size_t>(change.entriesAfter);
  const std::size_t recounted = std::min(entries.size(), first + after + 1);
  const std::vector<int> counts = EntryPressCounts(NotesOf(entries, first, recounted), PitchBefore(entries, first));
  const bool nextRecounted = recounted > first + after;
  const auto at = m_pressCounts.begin() + static_cast<std::ptrdiff_t>(first);
  const auto gone = at + static_cast<std::ptrdiff_t>(std::min(before, m_pressCounts.size() - first));
  // The whole code's presses move by what the recounted entries add.
  m_totalPresses -= std::accumulate(at, gone, std::int64_t{0}) + (nextRecounted ? *gone : 0);
  m_totalPresses += std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
  m_pressCounts.erase(at, gone);
  m_pressCounts.insert(m_pressCounts.begin() + static_cast<std::ptrdiff_t>(first), counts.begin(),
                       counts.begin() + static_cast<std::ptrdiff_t>(after));
  if (nextRecounted) m_pressCounts[first + after] = counts.back();
  m_summedTo = std::min(m_summedTo, first);
  m_pressesBefore.resize(m_summedTo + 1);
  // The rests among the entries, kept the same way.
  const auto restsAt = m_isRest.begin() + static_cast<std::ptrdiff_t>(first);
  const auto restsGone = restsAt + static_cast<std::ptrdiff_t>(std::min(before, m_isRest.size() - first));
  m_rests -= std::count(restsAt, restsGone, 1);
  m_isRest.erase(restsAt, restsGone);
  const std::vector<std::uint8_t> restsNew = RestsOf(entries, first, first + after);
  m_rests += std::count(restsNew.begin(), restsNew.end(), 1);
  m_isRest.insert(m_isRest.begin() + static_cast<std::ptrdiff_t>(first), restsNew.begin(), restsNew.end());

  const int count = entryCount();
  const int current = m_current < 0 ? (count > 0 ? 0 : -1) : EntryAfterChange(m_current, change, count);
  m_current = -2;  // so that go() tells the entry even where its index stays
  go(current);
}

bool TypingGuide::soundsSteps() const { return m_sound->isChecked(); }

void TypingGuide::moveTo(int entry) {
  if (entry >= 0 && entry < entryCount()) go(entry);
}

void TypingGuide::next() { step(m_current + 1); }
void TypingGuide::previous() { step(m_current - 1); }
void TypingGuide::first() { step(0); }
void TypingGuide::last() { step(entryCount() - 1); }

void TypingGuide::step(int entry) {
  const int count = entryCount();
  if (count == 0) return;
  go(std::clamp(entry, 0, count - 1));
  if (soundsSteps()) emit entrySoundRequested(m_current);
}

void TypingGuide::go(int entry) {
  const bool moved = entry != m_current;
  m_current = entry;
  showCurrent();
  if (moved) emit currentEntryChanged(m_current);
}

void TypingGuide::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Right:
      next();
      break;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
      previous();
      break;
    case Qt::Key_Home:
      first();
      break;
    case Qt::Key_End:
      last();
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TypingGuide::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit visibilityChanged(true);
}

void TypingGuide::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  emit visibilityChanged(false);
}

void TypingGuide::showCurrent() {
  const auto& entries = m_document.reading().entries;
  const int count = entryCount();
  const std::int64_t total = m_totalPresses;
  if (m_current < 0 || m_current >= count) {
    m_name->setText(NoEntries);
    m_number->setText(NumberText.arg(0).arg(countsText()));
    m_pressCount->setText(PressCountText.arg(0).arg(total));
    m_keypad->setPresses({});
    m_order->clear();
    m_problem->clear();
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    return;
  }
  const auto index = static_cast<std::size_t>(m_current);
  const EntryPresses presses = EntryPressesAfter(entries[index].note, PitchBefore(entries, index));
  m_name->setText(QtText(EntryName(entries[index].note)));
  m_number->setText(NumberText.arg(m_current + 1).arg(countsText()));
  m_pressCount->setText(PressCountText.arg(pressesBefore(index)).arg(total));
  m_keypad->setPresses(presses.presses);
  m_order->setText(OrderText.arg(QtText(CompactPresses(presses.presses))));
  if (const CodeProblem* found = problemAt(index)) {
    m_problem->setText(ProblemLead + QtText(PlaceText(found->line, found->column) + found->message));
  } else {
    m_problem->clear();
  }
  m_previousButton->setEnabled(m_current > 0);
  m_nextButton->setEnabled(m_current + 1 < count);
}

std::int64_t TypingGuide::pressesBefore(std::size_t index) {
  for (; m_summedTo < index; ++m_summedTo)
    m_pressesBefore.push_back(m_pressesBefore.back() + m_pressCounts[m_summedTo]);
  return m_pressesBefore[index];
}

const CodeProblem* TypingGuide::problemAt(std::size_t index) const {
  // A problem belongs to the entry that ends at or after its start, and
  // those after the last entry to the last one (FirstProblemOfEntries).
  const auto& entries = m_document.reading().entries;
  const auto& problems = m_document.reading().problems;
  const std::size_t after = index > 0 ? entries[index - 1].range.last : 0;
  const auto found = std::partition_point(problems.begin(), problems.end(), [&](const CodeProblem& problem) {
    return index > 0 && problem.range.first <= after;
  });
  if (found == problems.end()) return nullptr;
  if (index + 1 < entries.size() && found->range.first > entries[index].range.last) return nullptr;
  return &*found;
}

}  // namespace tonarik
