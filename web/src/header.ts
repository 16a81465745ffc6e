// The line over a message, as the desktop draws it: experts in blue with "专家", advisers in red,
// VIP customers in gold, everybody else plain.

export interface Header {
  cls: string;
  name: string;
}

export function messageHeader(senderType: number, isVip: boolean, name: string): Header {
  if (senderType === 2) return { cls: 'expert', name: `【${name}】专家` };
  if (senderType === 4) return { cls: 'adviser', name: `【${name}】` };
  if (isVip) return { cls: 'vip', name: `【${name}】` };
  return { cls: 'plain', name };
}
