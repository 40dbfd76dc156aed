export { cn } from './cn';
export { Slot } from './slot';
export { Button, buttonClasses } from './button';
export type { ButtonProps, ButtonSize, ButtonVariant } from './button';
export { Badge, badgeClasses } from './badge';
export type { BadgeProps, BadgeVariant } from './badge';
export { Input } from './input';
export { Label } from './label';
export { Separator } from './separator';
export type { SeparatorProps } from './separator';
export { Card, CardContent, CardDescription, CardHeader, CardTitle } from './card';
export type { CardProps } from './card';
export {
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  plainTableCellClasses,
  plainTableRowClasses,
  tableBodyClasses,
  tableCellClasses,
  tableRowClasses,
} from './table';
