import { CHANNEL_ICONS, CHANNEL_LABELS, CHANNEL_ORDER, type Channel } from '@/formats/channels';
import { Button, Label } from '@/kit';

export interface ChannelPickerProps {
  selectedChannel: Channel;
  onSelectChannel: (channel: Channel) => void;
}

/**
 * One button per collection channel; the selected one is filled. They work
 * with or without an invoice. The caption names the group of buttons, as it
 * is bound to no field.
 */
export function ChannelPicker({ selectedChannel, onSelectChannel }: ChannelPickerProps) {
  return (
    <div className="space-y-2" role="group" aria-labelledby="channel-caption">
      <Label id="channel-caption">Channel</Label>
      <div className="grid grid-cols-3 gap-2">
        {CHANNEL_ORDER.map((channel) => {
          const Icon = CHANNEL_ICONS[channel];
          return (
            <Button
              key={channel}
              type="button"
              variant={channel === selectedChannel ? 'default' : 'outline'}
              aria-pressed={channel === selectedChannel}
              onClick={() => onSelectChannel(channel)}
            >
              <Icon className="size-4" />
              {CHANNEL_LABELS[channel]}
            </Button>
          );
        })}
      </div>
    </div>
  );
}
