import { createContext } from "react";
import { chargerPdfMake } from "./pdf/pdfmake-chargeur";

/** Services of the document screens; the PDF writer loads lazily on first use. */
export interface ServicesDocuments {
  chargerPdfMake: typeof chargerPdfMake;
}

export const servicesDocuments: ServicesDocuments = { chargerPdfMake };
export const ContexteDocuments = createContext<ServicesDocuments>(servicesDocuments);
