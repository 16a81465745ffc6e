#pragma once

// The room window's tools: the formatted-instruction dialog behind "格式化指令" and the
// creator's background-music window behind "背景音乐".

class TKestAppClient;

// Gives every room window these features.
void RegisterRoomToolFeatures();
// Gives the client its microblog wrapper and the room windows the posting of their messages and
// instructions to it.
void InstallRoomMicroblog(TKestAppClient& Client);
