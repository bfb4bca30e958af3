// Messages of the file writers: caption and text by text id, shown through the message hook.
#pragma once

namespace k740 {

constexpr int kTextRecordingWriteFailed = 1029;
constexpr int kCaptionRecordingWriteFailed = 1028;
constexpr int kTextRecordingCreateFailed = 1030;
constexpr int kCaptionRecordingCreateFailed = 1031;

// Shows the text and caption of the given ids with the exclamation icon.
void ShowFileMessage(int textId, int captionId);

} // namespace k740
