import { Banknote, CreditCard, Smartphone } from '@/glyphs';

/** A collection channel's code, as it travels in the service's records. */
export type Channel = 'cash' | 'card' | 'momo';

/** The channel buttons, left to right. */
export const CHANNEL_ORDER: readonly Channel[] = ['cash', 'card', 'momo'];

/** What the agent reads for each channel; the code itself is never shown. */
export const CHANNEL_LABELS: Readonly<Record<Channel, string>> = {
  cash: 'Cash',
  card: 'Card',
  momo: 'Mobile Money',
};

/** The glyph drawn before each channel's label. */
export const CHANNEL_ICONS: Readonly<Record<Channel, typeof Banknote>> = {
  cash: Banknote,
  card: CreditCard,
  momo: Smartphone,
};
