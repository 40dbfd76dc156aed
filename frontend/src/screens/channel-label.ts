import { CHANNEL_LABELS, type Channel } from '@/formats/channels';

/**
 * The label the agent reads for a channel code. The service is trusted to
 * send only the three known codes; should another arrive, the receipt and the
 * table show the code itself rather than a blank or "undefined".
 */
export function channelLabel(channel: Channel): string {
  return (CHANNEL_LABELS as Partial<Record<string, string>>)[channel] ?? String(channel);
}
