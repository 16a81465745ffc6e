// What happens after the link is lost, as on the desktop: attempts after 1, 2, 5, 10, 15 and 30
// seconds, then every 30 seconds, until a login succeeds.

const Steps = [1, 2, 5, 10, 15, 30];

export function delaySeconds(attempt: number): number {
  if (attempt < 1) return Steps[0];
  return attempt <= Steps.length ? Steps[attempt - 1] : Steps[Steps.length - 1];
}

export class ReconnectState {
  running = false;
  tryConnectTimes = 0;
  secondsLeft = 0;
  refusal = '';

  linkLost(): boolean {
    if (this.running) return false;
    this.running = true;
    this.tryConnectTimes = 0;
    this.refusal = '';
    this.secondsLeft = delaySeconds(1);
    return true;
  }

  // One tick of the one-second timer; true when the caller logs in again now.
  tick(): boolean {
    if (!this.running) return false;
    if (--this.secondsLeft > 0) return false;
    this.attempt();
    return true;
  }

  attemptNow(): boolean {
    if (!this.running) return false;
    this.attempt();
    return true;
  }

  refused(reason: string): void {
    if (this.running) this.refusal = reason;
  }

  loggedIn(): void {
    this.running = false;
    this.tryConnectTimes = 0;
    this.secondsLeft = 0;
    this.refusal = '';
  }

  panelText(): string {
    if (this.refusal) return `第${this.tryConnectTimes}次连接未成功：${this.refusal}`;
    return this.tryConnectTimes === 0 ? '掉线了！正在准备重新连接到服务器！请稍后......'
      : `正在尝试第${this.tryConnectTimes}次连接,请稍后！`;
  }

  countdownText(): string {
    return `${this.secondsLeft}秒后进行第${this.tryConnectTimes + 1}次连接`;
  }

  private attempt(): void {
    ++this.tryConnectTimes;
    this.secondsLeft = delaySeconds(this.tryConnectTimes + 1);
  }
}
