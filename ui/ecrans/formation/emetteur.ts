// Who issues training certificates: this application's own training service. Texts are neutral and
// the three images (logo, handwritten-style signature, round stamp) are simple shapes drawn here,
// without any text, so that the PDF writer needs no extra font to draw them.

export const EMETTEUR = Object.freeze({
  nom: "KALIXO",
  lignesContact: ["Service formation des applications hors ligne", "Titre délivré et vérifié sur l'appareil"],
  villeSignature: "Brazzaville",
  signataireTitre: "Le Responsable pédagogique",
  signataireNom: "Service formation KALIXO",
  ligneBasDePage: "KALIXO · Formation à l'utilisation de l'application · document généré hors ligne",
});

/** Logo, 292 × 147: a navy disc with a white K and three bars. */
export const LOGO_EMETTEUR_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="292" height="147" viewBox="0 0 292 147">
<rect x="4" y="4" width="284" height="139" rx="22" fill="#FFFFFF" stroke="#1D3F91" stroke-width="4"/>
<circle cx="74" cy="73.5" r="52" fill="#1D3F91"/>
<path d="M58 44 L58 103 M58 78 L92 44 M66 70 L94 103" fill="none" stroke="#FFFFFF" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>
<circle cx="74" cy="73.5" r="52" fill="none" stroke="#E8A808" stroke-width="5"/>
<rect x="142" y="42" width="122" height="16" rx="8" fill="#1D3F91"/>
<rect x="142" y="66" width="92" height="12" rx="6" fill="#E8A808"/>
<rect x="142" y="86" width="108" height="12" rx="6" fill="#5A6F9F"/>
</svg>`;

/** Signature, 460 × 356: one looping stroke and an underline flourish. */
export const SIGNATURE_EMETTEUR_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="460" height="356" viewBox="0 0 460 356">
<path d="M34 236 C 58 150, 96 88, 118 104 C 140 120, 92 226, 106 240 C 122 256, 150 150, 176 148 C 200 146, 178 232, 204 236 C 232 240, 244 170, 268 172 C 292 174, 270 236, 298 238 C 326 240, 340 180, 362 150 C 380 126, 398 132, 392 160 C 386 190, 350 214, 352 236 C 354 254, 398 246, 428 224" fill="none" stroke="#1D3F91" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M70 288 C 170 262, 290 270, 414 282" fill="none" stroke="#1D3F91" stroke-width="5" stroke-linecap="round"/>
<path d="M118 312 C 200 298, 280 300, 352 308" fill="none" stroke="#1D3F91" stroke-width="3" stroke-linecap="round" opacity="0.7"/>
</svg>`;

function etoile(cx: number, cy: number, rExt: number, rInt: number, branches: number): string {
  const points: string[] = [];
  for (let i = 0; i < branches * 2; i++) {
    const r = i % 2 === 0 ? rExt : rInt;
    const a = -Math.PI / 2 + (i * Math.PI) / branches;
    points.push(`${(cx + r * Math.cos(a)).toFixed(1)},${(cy + r * Math.sin(a)).toFixed(1)}`);
  }
  return points.join(" ");
}

function couronne(cx: number, cy: number, r: number, n: number, taille: number): string {
  const cercles: string[] = [];
  for (let i = 0; i < n; i++) {
    const a = (2 * Math.PI * i) / n;
    cercles.push(`<circle cx="${(cx + r * Math.cos(a)).toFixed(1)}" cy="${(cy + r * Math.sin(a)).toFixed(1)}" r="${taille}" fill="#2B4BA8"/>`);
  }
  return cercles.join("");
}

/** Round stamp, 440 × 442: double ring, a crown of dots, a star and a K. */
export const CACHET_EMETTEUR_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="440" height="442" viewBox="0 0 440 442">
<g opacity="0.88">
<circle cx="220" cy="221" r="206" fill="none" stroke="#2B4BA8" stroke-width="12"/>
<circle cx="220" cy="221" r="178" fill="none" stroke="#2B4BA8" stroke-width="4"/>
${couronne(220, 221, 156, 36, 5)}
<circle cx="220" cy="221" r="128" fill="none" stroke="#2B4BA8" stroke-width="4"/>
<polygon points="${etoile(220, 221, 112, 46, 5)}" fill="#E8A808" fill-opacity="0.55" stroke="#2B4BA8" stroke-width="4" stroke-linejoin="round"/>
<path d="M196 178 L196 266 M196 228 L246 178 M208 216 L250 266" fill="none" stroke="#2B4BA8" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>
</g>
</svg>`;

/** An SVG text as an image address for the preview. */
export function adresseSvg(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
