/**
 * Numbers the runs of one handler so that only the newest run applies its
 * answer. Requests are neither cancelled nor ordered, so without this an old
 * lookup or list fetch that answers late would overwrite a newer one.
 */
export class TurnCounter {
  private latest = 0;

  /** Starts a run and returns its number. */
  begin(): number {
    this.latest += 1;
    return this.latest;
  }

  /** Whether no run has been started since `turn`. */
  isLatest(turn: number): boolean {
    return turn === this.latest;
  }
}
