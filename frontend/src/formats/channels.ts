import { Banknote, CreditCard, Smartphone } from '@/glyphs';

/** A collection channel's code, as it travels in the service's records. */
export type Channel = 'cash' | 'card' | 'momo';

/** The channel buttons, left to right. */
export const CHANNEL_ORDER: readonly Channel[] = ['cash', 'card', 'momo'];

/** Whether `value` is one of the three channel codes. */
export function isChannel(value: unknown): value is Channel {
  return typeof value === 'string' && (CHANNEL_ORDER as readonly string[]).includes(value);
}

/** What the agent reads for each channel; the code itself is never shown. */
export const CHANNEL_LABELS: Readonly<Record<Channel, string>> = {
  cash: 'Cash',
  card: 'Card',
  momo: 'Mobile Money',
};

/**
 * The label the agent reads for a channel code. The service is trusted to
 * send only the three known codes; should another arrive, the receipt and the
 * table show the code itself rather than a blank or "undefined".
 */
export function channelLabel(channel: Channel): string {
  // Own entries only: a code such as "constructor" must not find Object's.
  return Object.hasOwn(CHANNEL_LABELS, channel) ? CHANNEL_LABELS[channel] : String(channel);
}

/** The glyph drawn before each channel's label. */
export const CHANNEL_ICONS: Readonly<Record<Channel, typeof Banknote>> = {
  cash: Banknote,
  card: CreditCard,
  momo: Smartphone,
};
