import { useEffect, useState } from 'react';
import { IdleLock } from '@/auth/idle-lock';
import { useStableHandler } from './use-stable-handler';

/**
 * The desk's idle lock: counting while `signedIn`, from each sign-in on,
 * calling `onLock` after `minutes` without activity (never for 0).
 */
export function useIdleLock(signedIn: boolean, minutes: number, onLock: () => void): IdleLock {
  const lockNow = useStableHandler(onLock);
  const [lock] = useState(() => new IdleLock(minutes, lockNow));
  useEffect(() => {
    if (!signedIn) return;
    lock.start();
    return () => lock.stop();
  }, [signedIn, lock]);
  return lock;
}
