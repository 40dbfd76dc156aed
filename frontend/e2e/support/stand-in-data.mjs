// @ts-check
// The invoices the stand-in Collections service knows, and a generator of
// shift lists for the render bench.

/** @returns {Array<Record<string, unknown>>} */
export function seedInvoices() {
  return [
    {
      id: 'INV-2024-00847',
      patientName: 'Ama Mensah',
      patientId: 'P-00847',
      service: 'Outpatient consultation',
      amount: 150,
      status: 'Unpaid',
    },
    {
      id: 'INV-2024-00912',
      patientName: 'Kofi Boateng',
      patientId: 'P-00912',
      service: 'Laboratory — full blood count',
      amount: 1234.5,
      status: 'Unpaid',
    },
    {
      id: 'INV-2024-00933',
      patientName: 'Yaa Asantewaa',
      patientId: 'P-00933',
      service: 'Radiology — chest X-ray',
      amount: 480,
      status: 'Part paid',
    },
  ];
}

const CHANNELS = ['cash', 'card', 'momo'];
const PATIENTS = ['Ama Mensah', 'Kofi Boateng', 'Yaa Asantewaa', 'Kwame Nkrumah', 'Efua Sutherland'];

/**
 * `count` transactions recorded during one morning under `agent`, except every
 * `foreignEvery`-th one (0: none), which another agent took, so that the desk
 * has something to filter out.
 * @param {number} count
 * @param {string} agent
 * @param {number} foreignEvery
 */
export function shiftOf(count, agent, foreignEvery) {
  const start = new Date(2026, 2, 2, 7, 0, 0).getTime();
  return Array.from({ length: count }, (_, index) => ({
    id: `TXN-${String(index + 1).padStart(5, '0')}`,
    invoiceId: `INV-2024-${String(1000 + index).padStart(5, '0')}`,
    patientName: PATIENTS[index % PATIENTS.length],
    patientId: `P-${String(1000 + index).padStart(5, '0')}`,
    service: 'Outpatient consultation',
    channel: CHANNELS[index % CHANNELS.length],
    reference: index % 4 === 0 ? '' : `REF-${index}`,
    amount: 50 + (index % 37) * 12.5,
    agent: foreignEvery > 0 && index % foreignEvery === foreignEvery - 1 ? 'a.owusu' : agent,
    time: new Date(start + index * 7000).toISOString(),
  }));
}
