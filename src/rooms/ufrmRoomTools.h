#pragma once

// The room window's tools: the formatted-instruction dialog behind "格式化指令" and the
// creator's background-music window behind "背景音乐".

// Gives every room window these features.
void RegisterRoomToolFeatures();
