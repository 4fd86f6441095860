/*
 * Collects log lines through a listener and joins them into the label at the next Update, so many
 * lines in one frame cost a single rebuild.
 */
#include "devtools/dev_log_view.h"

#include "engine/core/log.h"

void DevLogView::Awake() {
  listener_ = qh::Debug::AddListener([this](std::string_view line) {
    lines_.emplace_back(line);
    while (lines_.size() > maxLines) lines_.pop_front();
    changed_ = true;
  });
}

void DevLogView::Update() {
  // Without a label the flag stays set, keeping the lines pending.
  if (!changed_ || !text) return;
  std::string all;
  for (const std::string& l : lines_) all += (all.empty() ? "" : "\n") + l;
  text->text = std::move(all);
  changed_ = false;
}

void DevLogView::OnDestroy() {
  if (listener_ >= 0) qh::Debug::RemoveListener(listener_);
  listener_ = -1;
}
