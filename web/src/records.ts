// What the web client keeps of the server's records (the desktop's TMeInfo, TRoomItem, ...).

export interface Me {
  UserId: string;
  UserPwd: string;
  NickName: string;
  UserType: number;
  Sex: number;
  Deptid: string;
  IBTeach: boolean;
  EnumModule: string;
}

export interface Contact {
  UserId: string;
  Deptid: string;
  UserType: number;
  Sex: number;
  NickName: string;
  PhoneNum: string;
  IsOnline: boolean;
  NoDisturb: boolean;
}

export interface Room {
  RoomID: number;
  RoomName: string;
  UserCount: number;
  CreateUser: string;
  NickName: string;
  NeedPwd: boolean;
  Mark: string;
  Deptid: string;
  BackList: string;
  AssistantList: string;
  IsCreateUserOnline: boolean;
  CreateTime: string;
  Notice: string;
  ZelBeginTime: number; // seconds since 1970 of the local clock
  ZelEndTime: number;
}

export interface RoomMessage {
  RoomID: number;
  Deptid: string;
  FromUser: string;
  ToUser: string;
  FromUserType: number;
  FromUserIBTeach: boolean;
  FromNickName: string;
  CreateDate: string;
  Content: string;
  FontString: string;
  ImgData: string;
  IsAlone: boolean;
  IsHistory: boolean;
}

export interface RoomUser {
  UserId: string;
  NickName: string;
  UserType: number;
  Sex: number;
}

export function emptyMe(): Me {
  return { UserId: '', UserPwd: '', NickName: '', UserType: 0, Sex: 0, Deptid: '', IBTeach: false, EnumModule: '' };
}

export function sameUser(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase();
}

// Elements of a "|" list, compared in lower case.
export function inBarList(list: string, item: string): boolean {
  const wanted = item.toLowerCase();
  return item !== '' && list.toLowerCase().split('|').includes(wanted);
}
